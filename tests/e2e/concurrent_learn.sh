#!/usr/bin/env bash
# Several rubrikon-cli learn of one document at once add its lines once: the
# learning is done under the database's write lock, against what the bases
# hold once it is held, so the learns after the first find the lines there
# and add nothing (each line of each base stands once).
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

# 20,000 distinct words of five letters, each with an accent on its fourth,
# in an RTF of the Irmologion faces (raw page-1251 bytes).
LC_ALL=C awk -v n=20000 'BEGIN {
  split("225 226 227 228 234 235 236 237 239 240 241 242", c, " ")
  split("224 238 243 232 251", v, " ")
  printf "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}{\\f1\\fnil\\fcharset204 Irmologion Acute;}}\\f0 "
  for (i = 0; i < n; i++) {
    k = i
    a = c[k % 12 + 1]; k = int(k / 12); b = v[k % 5 + 1]; k = int(k / 5)
    d = c[k % 12 + 1]; k = int(k / 12); e = v[k % 5 + 1]; k = int(k / 5); f = c[k % 12 + 1]
    printf "%c%c%c\\f1 %c\\f0 %c ", a, b, d, e, f
    if (i % 10 == 9) printf "\\par\n"
  }
  printf "}\n"
}' > "$work/doc.rtf"

db="$work/db"
mkdir "$db"
for base in udbasen iatbasen fbasen vbasen wbasen sbasen titbasen titbase2 korbasen sufbasen; do : > "$db/$base.txt"; done

"$cli" learn "$work/doc.rtf" --base-dir "$db" --dry-run > "$work/once" 2> "$work/err" || fail "learn --dry-run: $(cat "$work/err")"
want=$(sed -n 's/^udbasen.txt: \([0-9]*\) lines$/\1/p' "$work/once")
[[ ${want:-0} -gt 1000 ]] || fail "the document teaches too little to show a race: $(cat "$work/once")"

pids=()
for i in 1 2 3 4 5; do
  RUBRIKON_LOCK_TIMEOUT=300 "$cli" learn "$work/doc.rtf" --base-dir "$db" > "$work/out$i" 2> "$work/err$i" &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || fail "learn $((i + 1)) exited $?: $(cat "$work/err$((i + 1))")"
done

for base in "$db"/*.txt; do
  dups=$(sort "$base" | uniq -d | wc -l)
  [[ $dups -eq 0 ]] || fail "$(basename "$base"): $dups lines added more than once"
done
got=$(wc -l < "$db/udbasen.txt")
[[ $got -eq $want ]] || fail "udbasen.txt has $got lines, one learn adds $want"

finish
