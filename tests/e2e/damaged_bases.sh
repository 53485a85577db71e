#!/usr/bin/env bash
# Bases that say something else than they mean, and outputs that would
# destroy a base: each case gives its message (and exit code), and no base
# changes unless the command succeeded.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool iconv
make_work

# fresh_db: a small database in $db, all its files in code page 1251 with
# CR LF line ends.
fresh_db() {
  db="$work/db.$1"
  rm -rf "$db"
  mkdir "$db"
  printf 'вода 4 Acute\r\n' | to_cp1251 > "$db/udbasen.txt"
  printf 'вера 2\r\n' | to_cp1251 > "$db/iatbasen.txt"
  printf 'фф 1\r\n' | to_cp1251 > "$db/fbasen.txt"
  printf 'вв 1\r\n' | to_cp1251 > "$db/vbasen.txt"
  printf 'оо 1\r\n' | to_cp1251 > "$db/wbasen.txt"
  printf 'зз 1\r\n' | to_cp1251 > "$db/sbasen.txt"
  for b in titbasen titbase2; do printf 'ъъъ ъ 1 Irmologion\r\n' | to_cp1251 > "$db/$b.txt"; done
  printf 'вода вера.\n' > "$work/in.txt"
}
sums() { (cd "$db" && md5sum ./*.txt); }

# run NAME WANT_CODE WANT_MESSAGE CMD...: the command exits WANT_CODE and its
# stderr holds WANT_MESSAGE (when one is given).
run() {
  local name=$1 code=$2 message=$3
  shift 3
  "$@" > "$work/out" 2> "$work/err"
  local got=$?
  [[ $got -eq $code ]] || fail "$name: exit $got, expected $code: $(cat "$work/err")"
  [[ -z "$message" ]] || grep -F -- "$message" "$work/err" >/dev/null || fail "$name: stderr lacks '$message': $(cat "$work/err")"
}

# --- line ends --------------------------------------------------------------------
fresh_db lf
printf 'вода 4 Acute\n' | to_cp1251 > "$db/udbasen.txt"
"$cli" convert "$work/in.txt" "$work/lf.rtf" --base-dir "$db" > "$work/out" 2>&1 || fail "LF base: convert exited $?"
"$cli" dump "$work/lf.rtf" | cut -f3 > "$work/faces"
grep -qx "Irmologion Acute" "$work/faces" || fail "a base with LF line ends placed no accent"

# --- an end-of-file byte inside a base, UTF-8 ---------------------------------------
fresh_db eof
printf 'вода 4 Acute\r\n\x1A' | to_cp1251 > "$db/udbasen.txt"
printf 'бог 2 Acute\r\n\x1A' | to_cp1251 >> "$db/udbasen.txt"   # cat a.txt b.txt
before=$(sums)
run "0x1A inside, convert" 1 "udbasen.txt:2: an end-of-file byte (0x1A) inside the file would hide every line after it" \
  "$cli" convert "$work/in.txt" "$work/eof.rtf" --base-dir "$db"
run "0x1A inside, sort" 1 "udbasen.txt:2: an end-of-file byte (0x1A) inside the file" "$cli" sort --base-dir "$db"
[[ $(sums) == "$before" ]] || fail "0x1A inside: a base changed"

fresh_db utf8
printf 'вода 4 Acute\r\n' > "$db/udbasen.txt"
run "UTF-8 base" 1 "udbasen.txt: not code page 1251 (it is UTF-8; convert it with: iconv -f UTF-8 -t CP1251" \
  "$cli" convert "$work/in.txt" "$work/utf8.rtf" --base-dir "$db"

# --- an OUT that is a file of the database ----------------------------------------
fresh_db out
before=$(sums)
for name in udbasen.txt prom.txt titbase2.txt ctxbasen.txt; do
  run "OUT = $name" 2 "OUT is $db/$name, a file of the database, which convert never overwrites" \
    "$cli" convert "$work/in.txt" "$db/$name" --base-dir "$db"
done
ln -s "$db/iatbasen.txt" "$work/link.rtf"
run "OUT = a link to a base" 2 "OUT is $db/iatbasen.txt, a file of the database" \
  "$cli" convert "$work/in.txt" "$work/link.rtf" --base-dir "$db"
[[ $(sums) == "$before" ]] || fail "OUT = a base: a base changed"
[[ ! -e "$db/prom.txt" ]] || fail "OUT = prom.txt: the stages ran anyway"

# --- an output that is a symbolic link is written through it ------------------------
fresh_db link
mkdir "$work/real"
ln -s "$work/real/doc.rtf" "$work/doc.rtf"
"$cli" convert "$work/in.txt" "$work/doc.rtf" --base-dir "$db" > /dev/null 2>&1 || fail "convert through a link exited $?"
[[ -L "$work/doc.rtf" && -s "$work/real/doc.rtf" ]] || fail "the link was replaced: $(ls -l "$work/doc.rtf")"

# --- lines that can only give a wrong result -----------------------------------------
fresh_db wrong
printf 'вода 4 Acuet\r\nвода 4 Acute\r\nвера 2 AcuteAcuteAcute\r\n' | to_cp1251 > "$db/udbasen.txt"
printf 'вода 1\r\nвера 2\r\n' | to_cp1251 > "$db/iatbasen.txt"
printf 'фом 2\r\n' | to_cp1251 > "$db/fbasen.txt"
printf 'господи  1 Irmologion\r\nгосподь гдь 7 Irmologion\r\nбог бг x Irmologion\r\n' | to_cp1251 > "$db/titbasen.txt"
"$cli" check --base-dir "$db" > "$work/check" 2> "$work/err"
code=$?
[[ $code -eq 1 ]] || fail "check exited $code"
want="$db/udbasen.txt:1: accent type 'Acuet' names no face (Acute, Grave, Circumflex or none)
$db/udbasen.txt:3: accent type 'AcuteAcuteAcute' names no face (Acute, Grave, Circumflex or none)
$db/iatbasen.txt:1: position 1 names 'в', not е
$db/fbasen.txt:1: position 2 names 'о', not ф
$db/titbasen.txt:1: empty replacement: the word would be replaced by nothing
$db/titbasen.txt:2: face position 7 is outside the replacement 'гдь' (1 to 3)
$db/titbasen.txt:3: 'x' is not a valid integer value"
[[ "$(cat "$work/check")" == "$want" ]] || fail "check listed:"$'\n'"$(cat "$work/check")"
grep -qx "7 lines of the bases can only give a wrong result or an error" "$work/err" || fail "check said: $(cat "$work/err")"
sed -i '3d' "$db/titbasen.txt"   # the line no conversion can read
run "convert passes over wrong lines" 0 "6 lines of the bases passed over as wrong; rubrikon-cli check --base-dir $db/ lists them" \
  "$cli" convert "$work/in.txt" "$work/wrong.rtf" --base-dir "$db"
"$cli" dump "$work/wrong.rtf" > "$work/faces"
grep -qx $'4\tE0\tIrmologion Acute' "$work/faces" || fail "the right line after a wrong one was not used"
fresh_db sound
run "a sound database" 0 "no wrong lines in the bases of $db/" "$cli" check --base-dir "$db"

# --- an append that cannot be made whole adds nothing ------------------------------
fresh_db half
printf '{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Irmologion;}{\\f1 Irmologion Acute;}}\\f0 %s\\f1 %s\\f0 %s}' \
  "$(printf 'вод' | to_cp1251)" "$(printf 'а' | to_cp1251)" "$(printf ' свэт.' | to_cp1251)" > "$work/doc.rtf"
# The iat base is past a file-size limit that the accent base is well below:
# the accent base gets its line, then the iat base fails.
for ((i = 0; i < 200; i++)); do printf 'вера 2\r\n'; done | to_cp1251 > "$db/iatbasen.txt"
before=$(sums)
grab_limited() { (trap '' XFSZ; ulimit -f 1; exec "$cli" grab "$work/doc.rtf" --add --base-dir "$db"); }
run "grab --add, the second base cannot grow" 1 "iatbasen.txt: Disk full (nothing was added)" grab_limited
[[ $(sums) == "$before" ]] || fail "grab --add: a base changed though nothing was added"

# --- texts that are not what they seem --------------------------------------------
fresh_db texts
head -c 4096 "$cli" > "$work/program"
run "a program as IN" 1 "$work/program: not a text or RTF document" \
  "$cli" convert "$work/program" "$work/p.rtf" --base-dir "$db"
printf '{\\rt' > "$work/cut.rtf"
run "an RTF cut inside its header" 1 "$work/cut.rtf: not a text or RTF document" \
  "$cli" convert "$work/cut.rtf" "$work/c.rtf" --base-dir "$db"
printf 'вода\nвер\xFFа.\n' > "$work/bad.txt"
run "UTF-8 with a bad byte" 0 "$work/bad.txt:2: a byte sequence that is not UTF-8 (byte 15), kept as U+FFFD" \
  "$cli" convert "$work/bad.txt" "$work/b.rtf" --base-dir "$db"
run "a name too long" 1 "File name too long" "$cli" convert "$work/$(printf 'x%.0s' {1..300})" "$work/l.rtf" --base-dir "$db"

# --- a writer that finds the database locked -----------------------------------------
require_tool flock
fresh_db locked
# This shell holds the lock itself (on descriptor 9, which the command does
# not inherit), so it is held for as long as the command runs.
exec 9> "$db/.rubrikon.lock"
flock -n 9 || fail "could not take the lock for the test"
sort_locked() { RUBRIKON_LOCK_TIMEOUT=0.3 "$cli" sort --base-dir "$db" 9>&-; }
run "sort on a locked database" 1 \
  ".rubrikon.lock: the database is being changed by another program; gave up waiting after 0.3 s" sort_locked
grep -qF "waiting for $db: another program is changing the database" "$work/err" || fail "no word of waiting: $(cat "$work/err")"
exec 9>&-
run "sort once the lock is free" 0 "" "$cli" sort --base-dir "$db"
finish
