#!/usr/bin/env bash
# rubrikon-cli learn: a small hand-accented document learnt into a database,
# --dry-run, the conversion of what was learnt, learning again, and wrong
# calls.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work
to_cp() { printf '%s' "$1" | to_cp1251; }

# --- a small document --------------------------------------------------------
# вѣ́рѣ (an iat chain), всегѡ̀ twice and всего́ once (the majority has the
# omega), ѿ and над̾ (only a titbase2.txt line spells them).
{
  printf '{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}'
  printf '{\\f1\\fnil\\fcharset204 Irmologion Acute;}{\\f2\\fnil\\fcharset204 Irmologion Erok;}'
  printf '{\\f3\\fnil\\fcharset204 Irmologion Grave;}}\n'
  printf '\\f0 %s\\f1 %s\\f0 %s\\f3 %s\\f0 %s\\f3 %s\\f0 %s\\f1 %s\\f0 %s\\f2 %s\\f0 .\\par}\n' \
    "$(to_cp в)" "$(to_cp э)" "$(to_cp 'рэ всег')" "$(to_cp w)" "$(to_cp ', всег')" "$(to_cp w)" \
    "$(to_cp ' всег')" "$(to_cp о)" "$(to_cp ' t на')" "$(to_cp д)"
} > "$work/small.rtf"

db="$work/db"
mkdir "$db"
for base in udbasen iatbasen fbasen vbasen wbasen sbasen titbasen titbase2 korbasen sufbasen; do
  : > "$db/$base.txt"
done

counts=$'udbasen.txt: 4 lines\niatbasen.txt: 4 lines\nfbasen.txt: 0 lines\nvbasen.txt: 0 lines\nwbasen.txt: 1 lines\nsbasen.txt: 0 lines\ntitbase2.txt: 2 lines\nctxbasen.txt: 2 lines\nguessbasen.txt: 6 lines'
"$cli" learn "$work/small.rtf" --base-dir "$db" --dry-run > "$work/out" 2> "$work/err" ||
  fail "learn --dry-run exited $?: $(cat "$work/err")"
[[ "$(tail -n 9 "$work/out")" == "$counts" ]] || fail "learn --dry-run printed: $(cat "$work/out")"
grep -q '^words read: 6 ' "$work/out" || fail "words read: $(cat "$work/out")"
[[ -z "$(cat "$db"/*.txt)" ]] || fail "--dry-run wrote to the bases"

"$cli" learn "$work/small.rtf" --base-dir "$db" > "$work/out" 2> "$work/err" || fail "learn exited $?: $(cat "$work/err")"
[[ "$(tail -n 9 "$work/out")" == "$counts" ]] || fail "learn printed: $(cat "$work/out")"
grep -q "19 lines added to the bases in $db/" "$work/err" || fail "learn report: $(cat "$work/err")"
expect_base() {  # NAME UTF-8-LINES...
  local name=$1 want=""
  shift
  for line in "$@"; do want+="$line"$'\r\n'; done
  cmp -s <(from_cp1251 < "$db/$name") <(printf '%s' "$want") || fail "$name: $(from_cp1251 < "$db/$name" | od -c | sed -n 1,10p)"
}
# The commonest word first: всего is met three times.
expect_base udbasen.txt 'всегw 5 Grave' 'вере 2 Acute' 't 1 none' 'над 1 none'
expect_base iatbasen.txt 'всегw 0' 'вере 2' 'вэре 4' 'вэрэ 0'
expect_base wbasen.txt 'всего 5'
expect_base titbase2.txt 'отъ t 1 Irmologion' 'надъ над 3 Irmologion Erok'
# The two forms of всего, made by learning: no neighbour of it is frequent
# enough or calls for the rarer form.
expect_base ctxbasen.txt "всего всегw\` 2" "всего всего' 1"

# What was learnt converts the modern letters back into the document's words.
printf 'вере всего от над.\r\n' | to_cp1251 > "$work/civil.txt"
"$cli" convert "$work/civil.txt" "$work/out.rtf" --base-dir "$db" > /dev/null 2> "$work/err" ||
  fail "convert exited $?: $(cat "$work/err")"
"$cli" dump "$work/out.rtf" | cut -f 2,3 > "$work/dump" || fail "dump exited $?"
want_dump=$(
  for c in в э:Acute р э ' ' в с е г w:Grave ' ' t ' ' н а д:Erok .; do
    letter=${c%%:*} face=Irmologion
    [[ $c == *:* ]] && face="Irmologion ${c#*:}"
    printf '%s\t%s\n' "$(printf '%s' "$letter" | to_cp1251 | od -An -tx1 | tr -d ' \n' | tr a-f A-F)" "$face"
  done
  printf '0D\tIrmologion\n0A\tIrmologion\n'
)
[[ "$(cat "$work/dump")" == "$want_dump" ]] || fail "converted text:"$'\n'"$(cat "$work/dump")"

# Learning the same document again finds everything in the bases.
"$cli" learn "$work/small.rtf" --base-dir "$db" > "$work/out" 2> "$work/err" || fail "learn again exited $?"
[[ "$(tail -n 8 "$work/out" | grep -cv ': 0 lines$')" == 0 ]] || fail "learning again proposed: $(cat "$work/out")"

# --- wrong calls and missing files ------------------------------------------------
"$cli" learn 2> /dev/null
[[ $? -eq 2 ]] || fail "no DOCUMENT accepted"
"$cli" learn "$work/small.rtf" --nonsense 2> /dev/null
[[ $? -eq 2 ]] || fail "unknown option accepted"
"$cli" learn "$work/small.rtf" --other-usage "$work/other.rtf" --base-dir "$db" --dry-run > /dev/null 2> "$work/err"
[[ $? -eq 2 ]] || fail "--other-usage of a document not learnt from accepted"
grep -q -- "--other-usage $work/other.rtf: not one of the DOCUMENTs" "$work/err" || fail "--other-usage: $(cat "$work/err")"
"$cli" learn "$work/small.rtf" --other-usage "$work/./small.rtf" --base-dir "$db" --dry-run > "$work/out" 2> "$work/err" ||
  fail "--other-usage of the document itself exited $?: $(cat "$work/err")"
"$cli" learn "$work/missing.rtf" --base-dir "$db" > /dev/null 2> "$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "missing document exited $rc, want 1"
grep -q "File not found" "$work/err" || fail "missing document: $(cat "$work/err")"
rm "$db/sbasen.txt"
before=$(cat "$db"/*.txt | md5sum)
"$cli" learn "$work/small.rtf" --base-dir "$db" > /dev/null 2> "$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "missing base exited $rc, want 1"
grep -q "$db/sbasen.txt: File not found" "$work/err" || fail "missing base: $(cat "$work/err")"
[[ "$(cat "$db"/*.txt | md5sum)" == "$before" ]] || fail "a base changed though sbasen.txt is missing"

finish
