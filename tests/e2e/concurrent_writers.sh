#!/usr/bin/env bash
# Several writers on one database at once: in each round two
# `grab DOC --none --add` and one `sort` run side by side on a base of
# 100,000 lines. Every word of every document is new, so after the rounds the
# accent and iat bases must hold exactly their lines before plus one line per
# word grabbed: a sort that renamed its copy over lines appended meanwhile
# would leave fewer. The verdict does not depend on who runs first, and every
# command is bounded by a timeout.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool iconv
make_work

rounds=4
words_per_doc=60
filler=100000
export RUBRIKON_LOCK_TIMEOUT=60

db="$work/db"
mkdir "$db"
# Sixteen letters, none of them е or э, to spell distinct words with.
letters=(б в г д ж з к л м н п р с т ф х)
alphabet="${letters[*]}"

# The bases: a large accent and iat base of distinct lines, one line in each
# of the others (a sort turns an empty base into one empty line).
# filler_lines PREFIX REST: $filler distinct words, PREFIX and five letters,
# each followed by REST on its line.
filler_lines() {
  awk -v n="$filler" -v a="$alphabet" -v pre="$1" -v rest="$2" 'BEGIN {
    split(a, L, " ");
    for (i = 0; i < n; i++) {
      w = pre; k = i;
      for (d = 0; d < 5; d++) { w = w L[k % 16 + 1]; k = int(k / 16) }
      print w " " rest "\r"
    }
  }' | to_cp1251
}
filler_lines жа "3 acute" > "$db/udbasen.txt"
filler_lines же 2 > "$db/iatbasen.txt"
for b in sbasen titbasen titbase2 wbasen vbasen fbasen; do
  printf 'x 1\r\n' > "$db/$b.txt"
done

count() { tr -cd '\n' < "$1" | wc -c; }

# A sort first, so that the counts below start from a base without duplicates.
"$cli" sort --base-dir "$db" > /dev/null 2>&1 || fail "the first sort exited $?"
accent_before=$(count "$db/udbasen.txt")
iat_before=$(count "$db/iatbasen.txt")

# doc ROUND WRITER: words of six letters with э, new in every round and for
# every writer: each gives one "WORD 1 none" line and one iat line.
doc() {
  local r=$1 w=$2 k out=""
  for ((k = 0; k < words_per_doc; k++)); do
    out+="мэ${letters[r]}${letters[w]}${letters[k / 16]}${letters[k % 16]} "
  done
  printf '%s.\n' "$out"
}

for ((r = 0; r < rounds; r++)); do
  doc "$r" 1 > "$work/a.txt"
  doc "$r" 2 > "$work/b.txt"
  timeout 120 "$cli" grab "$work/a.txt" --none --add --base-dir "$db" > /dev/null 2> "$work/err.a" &
  pa=$!
  timeout 120 "$cli" sort --base-dir "$db" > /dev/null 2> "$work/err.s" &
  ps=$!
  timeout 120 "$cli" grab "$work/b.txt" --none --add --base-dir "$db" > /dev/null 2> "$work/err.b" &
  pb=$!
  wait "$pa" || fail "round $r: grab a exited $?: $(cat "$work/err.a")"
  wait "$ps" || fail "round $r: sort exited $?: $(cat "$work/err.s")"
  wait "$pb" || fail "round $r: grab b exited $?: $(cat "$work/err.b")"
  for e in a b; do
    grep -q "^$words_per_doc lines added to $db/udbasen.txt" "$work/err.$e" ||
      fail "round $r: grab $e reported: $(cat "$work/err.$e")"
  done
done

added=$((rounds * 2 * words_per_doc))
accent_after=$(count "$db/udbasen.txt")
iat_after=$(count "$db/iatbasen.txt")
echo "accent base: $accent_before lines before, $accent_after after ($added added)"
echo "iat base: $iat_before lines before, $iat_after after ($added added)"
[[ $accent_after -eq $((accent_before + added)) ]] ||
  fail "udbasen.txt: $accent_after lines, expected $((accent_before + added))"
[[ $iat_after -eq $((iat_before + added)) ]] ||
  fail "iatbasen.txt: $iat_after lines, expected $((iat_before + added))"
left=$(cd "$db" && ls -A | grep -v '\.txt$')
[[ -z "$left" ]] || fail "files left in the database: $left"
finish
