#!/usr/bin/env bash
# rubrikon-cli grab: the record lists of a small document, "--add" into a
# database, and wrong calls.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work
# UTF-8 to code page 1251, for the bytes of the RTF documents written here.
to_cp() { printf '%s' "$1" | to_cp1251; }

# --- a small document --------------------------------------------------------
# вода́ (grave), А҆́гнецъ (breathing and accent: no line, not even "none"),
# пѣ́ти (accented iat), домъ (three letters), Свѣча (no accent mark), свѣтъ.
{
  printf '{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}'
  printf '{\\f1\\fnil\\fcharset204 Irmologion Grave;}{\\f2\\fnil\\fcharset204 Irmologion BrthAcute;}'
  printf '{\\f3\\fnil\\fcharset204 IRMOLOGION ACUTE;}}\n'
  printf '\\f0 %s\\f1 %s\\f0  \\f2 %s\\f0 %s, %s\\f3 %s\\f0 %s\\par\n' \
    "$(to_cp вод)" "$(to_cp а)" "$(to_cp А)" "$(to_cp гнецъ)" "$(to_cp п)" "$(to_cp э)" "$(to_cp ти)"
  printf '%s}\n' "$(to_cp 'домъ Свэча свэтъ.')"
} > "$work/small.rtf"

want_plain=$'вода 4 grave\nпети 2 acute\n--\nпети 2\nСвеча 3\nсвет 3'
want_none=$'вода 4 grave\nпети 2 acute\nСвеча 1 none\nсвет 1 none\n--\nпети 2\nСвеча 3\nсвет 3'
got=$("$cli" grab "$work/small.rtf") || fail "grab exited $?"
[[ "$got" == "$want_plain" ]] || fail "small document: got"$'\n'"$got"
got=$("$cli" grab "$work/small.rtf" --none) || fail "grab --none exited $?"
[[ "$got" == "$want_none" ]] || fail "small document with --none: got"$'\n'"$got"

# --- --add ---------------------------------------------------------------------
db="$work/db"
mkdir "$db"
printf 'Вода 4 grave\r\nпети 2 acute\r\n' | to_cp1251 > "$db/udbasen.txt"
printf '' > "$db/iatbasen.txt"
"$cli" grab "$work/small.rtf" --none --add --base-dir "$db" > "$work/out" 2> "$work/err" ||
  fail "grab --add exited $?: $(cat "$work/err")"
cmp -s "$work/out" <(printf '%s\n' "$want_none") || fail "grab --add printed: $(cat "$work/out")"
grep -q "4 lines added to $db/udbasen.txt" "$work/err" || fail "--add report: $(cat "$work/err")"
# Both bases sorted as closing the window does: with the internal cache (on
# at start) duplicates go, case ignored, and each kept line stays as written.
want_accent=$'Вода 4 grave\r\nпети 2 acute\r\nСвеча 1 none\r\nсвет 1 none\r\n'
want_iat=$'пети 2\r\nСвеча 3\r\nсвет 3\r\n'
cmp -s <(from_cp1251 < "$db/udbasen.txt") <(printf '%s' "$want_accent") ||
  fail "udbasen.txt after --add: $(from_cp1251 < "$db/udbasen.txt" | od -c | sed -n 1,10p)"
cmp -s <(from_cp1251 < "$db/iatbasen.txt") <(printf '%s' "$want_iat") ||
  fail "iatbasen.txt after --add: $(from_cp1251 < "$db/iatbasen.txt" | od -c | sed -n 1,10p)"
[[ -z "$(find "$db" -name '*.bak' -o -name '*.new')" ]] || fail "sorting copies left: $(ls "$db")"

# A database without its iat base: nothing is added to either base.
rm "$db/iatbasen.txt"
before=$(md5sum < "$db/udbasen.txt")
"$cli" grab "$work/small.rtf" --add --base-dir "$db" > /dev/null 2> "$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "missing iat base exited $rc, want 1"
grep -q "iatbasen.txt: File not found" "$work/err" || fail "missing iat base: $(cat "$work/err")"
[[ "$(md5sum < "$db/udbasen.txt")" == "$before" ]] || fail "the accent base changed though the iat base is missing"
[[ ! -e "$db/iatbasen.txt" ]] || fail "the missing iat base was created"

# --- wrong calls ---------------------------------------------------------------
"$cli" grab 2> /dev/null
[[ $? -eq 2 ]] || fail "no DOCUMENT accepted"
"$cli" grab "$work/small.rtf" --nonsense 2> /dev/null
[[ $? -eq 2 ]] || fail "unknown option accepted"
"$cli" grab "$work/missing.rtf" > /dev/null 2> "$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "missing document exited $rc, want 1"
grep -q "File not found" "$work/err" || fail "missing document: $(cat "$work/err")"

finish
