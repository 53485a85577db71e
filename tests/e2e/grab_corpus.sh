#!/usr/bin/env bash
# rubrikon-cli grab over the hand-accented Cathisma 1.
#
# The expected lists are worked out here, by awk, from the corpus table of
# every word's bytes and faces, which was made from the edition and not from
# the RTF file; the core test of the grabber checks the core against the same
# table word by word, so the command and the core give the same lines.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_corpus cathisma1.rtf cathisma1-expected.tsv
make_work

# The lists each word of the table calls for, in text order. Columns: 7 the
# word's bytes in hex, 8 its faces, '|' between them.
expected_lists() {
  mawk -F'\t' -v none="$1" '
    function byte(h,   d) {
      d = "0123456789abcdef"; h = tolower(h)
      return (index(d, substr(h, 1, 1)) - 1) * 16 + index(d, substr(h, 2, 1)) - 1
    }
    NR > 1 && NF >= 10 {
      n = split($7, b, " "); split($8, f, "|")
      word = ""; acc = 0; iat = 0; type = ""
      for (i = 1; i <= n; i++) {
        c = byte(b[i])
        if (f[i] == "Irmologion Acute") { acc = i; type = "acute" }
        if (f[i] == "Irmologion Grave") { acc = i; type = "grave" }
        if (f[i] == "Irmologion Circumflex") { acc = i; type = "circumflex" }
        if (c == 253 || c == 221) { iat = i; c = 229 }
        if (c != 250) word = word sprintf("%c", c)
      }
      if (!acc && none && length(word) > 3 && f[1] !~ /Brth/) { acc = 1; type = "none" }
      if (acc) a[++na] = word " " acc " " type
      if (iat) t[++nt] = word " " iat
    }
    END {
      for (k = 1; k <= na; k++) print a[k]
      print "--"
      for (k = 1; k <= nt; k++) print t[k]
    }' "$corpus/cathisma1-expected.tsv" | from_cp1251
}

for option in "" --none; do
  label="cathisma1${option:+ $option}"
  "$cli" grab "$corpus/cathisma1.rtf" $option > "$work/got" || fail "$label: grab exited $?"
  expected_lists "$([[ -n $option ]] && echo 1 || echo 0)" > "$work/want"
  accents=$(sed '/^--$/q' "$work/got" | grep -vc '^--$')
  iats=$(sed '1,/^--$/d' "$work/got" | wc -l)
  echo "$label: $accents accent and $iats iat lines"
  if ! cmp -s "$work/got" "$work/want"; then
    fail "$label: the lists differ from the table's:"
    diff "$work/got" "$work/want" | sed -n 1,10p
  fi
done

# Spot checks, the same words as the core test's.
"$cli" grab "$corpus/cathisma1.rtf" --none > "$work/got"
for line in "Стейшагw 3 acute" "Патрiарха 6 acute" "всея 4 grave" "будет 2 acute" "ныне 4" \
            "Млтвами 1 none" "влце 4"; do
  grep -qxF "$line" "$work/got" || fail "cathisma1: no line '$line'"
done
for word in "Аще" "eсмь" "wкрест"; do
  grep -q "^$word " "$work/got" && fail "cathisma1: a line for $word, accented on its first letter"
done

finish
