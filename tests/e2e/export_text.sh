#!/usr/bin/env bash
# rubrikon-cli export to UTF-8 text: the hand-accented Cathisma 1 comes out in
# Unicode Church Slavonic with CR LF line ends; wrong calls write nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_corpus cathisma1.rtf cathisma1-cu.utf8.txt
make_work

# --- the corpus text ---------------------------------------------------------
out="$work/cathisma1.txt"
"$cli" export "$corpus/cathisma1.rtf" "$out" || fail "export to .txt exited $?"
if [[ -f "$out" ]]; then
  want_lines=$(wc -l < "$corpus/cathisma1-cu.utf8.txt")
  [[ $(wc -l < "$out") -eq $want_lines ]] || fail "$(wc -l < "$out") lines, want $want_lines"
  crlf=$(grep -c $'\r$' "$out")
  [[ $crlf -eq $want_lines ]] || fail "$crlf of $want_lines lines end in CR LF"
  iconv -f UTF-8 -t UTF-8 "$out" > /dev/null 2>&1 || fail "output is not valid UTF-8"
  # The first paragraphs have no superscript letters, which the 8-bit text
  # cannot hold: they must come out byte for byte as the corpus has them.
  for n in 1 2 3 4; do
    cmp -s <(sed -n "${n}p" "$out") <(sed -n "${n}p" "$corpus/cathisma1-cu.utf8.txt") ||
      fail "paragraph $n differs: $(sed -n "${n}p" "$out")"
  done
fi

# --- wrong calls -------------------------------------------------------------
"$cli" export "$corpus/cathisma1.rtf" "$work/out.pdf" 2> "$work/err"
rc=$?
[[ $rc -eq 2 ]] || fail "unknown extension exited $rc, want 2"
grep -q "OUT must end in .txt, .html, .odt or .tex" "$work/err" || fail "unknown extension: $(cat "$work/err")"
[[ ! -e "$work/out.pdf" ]] || fail "unknown extension wrote a file"

"$cli" export "$work/missing.rtf" "$work/missing.txt" 2> "$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "missing document exited $rc, want 1"
grep -q "File not found" "$work/err" || fail "missing document: $(cat "$work/err")"
[[ ! -e "$work/missing.txt" ]] || fail "missing document wrote a file"

"$cli" export "$corpus/cathisma1.rtf" 2> /dev/null
[[ $? -eq 2 ]] || fail "one argument accepted"

# --- replacing a file leaves nothing behind ----------------------------------
printf 'old\r\n' > "$work/again.txt"
"$cli" export "$corpus/cathisma1.rtf" "$work/again.txt" || fail "export over an existing file exited $?"
cmp -s "$work/again.txt" "$out" || fail "the replaced file differs from a fresh export"
extra=$(find "$work" -maxdepth 1 -type f ! -name '*.txt' ! -name err | wc -l)
[[ $extra -eq 0 ]] || fail "temporary files left: $(ls "$work")"

finish
