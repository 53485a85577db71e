#!/usr/bin/env bash
# Plain text in Unicode Church Slavonic: dump, copy, export, grab and learn
# read it into the 8-bit encoding and say on stderr what it dropped; Russian,
# stressed or not, is read as it is; --input forces either reading. With the
# corpus: Cathisma 1 in Unicode copies to the very bytes and faces of the
# hand-set edition.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

# The byte and face columns of `dump`.
dump_cols() { "$cli" dump "$@" 2> /dev/null | cut -f2,3; }

# --- a small text --------------------------------------------------------------
# ѻ҆́ (omikron, breathing and acute), ѣ, гдⷭ҇ь (a superscript letter, which the
# 8-bit encoding cannot hold: kept beside its titled letter, not dropped).
printf 'ѻ҆́ ѣ гдⷭ҇ь\r\n' > "$work/cu.txt"
"$cli" dump "$work/cu.txt" > "$work/out" 2> "$work/err" || fail "dump exited $?: $(cat "$work/err")"
want=$'6F\tIrmologion BrthAcute\n20\tIrmologion\nFD\tIrmologion\n20\tIrmologion\nE3\tIrmologion\nE4\tIrmologion SimplexTitled\nFC\tIrmologion\n0D\tIrmologion\n0A\tIrmologion'
[[ "$(cut -f2,3 "$work/out")" == "$want" ]] || fail "dump of the Unicode text: $(cat "$work/out")"
grep -qF "$work/cu.txt: read as Unicode Church Slavonic; nothing dropped; 1 superscript letter kept over its titla" \
  "$work/err" || fail "dump did not report what it read: $(cat "$work/err")"
# Written back in Unicode, the superscript letter is there again.
"$cli" export "$work/cu.txt" "$work/cu-back.txt" 2> /dev/null || fail "export of the Unicode text exited $?"
cmp -s "$work/cu-back.txt" "$work/cu.txt" || fail "the Unicode text came back as $(cat "$work/cu-back.txt")"

"$cli" dump --input=russian "$work/cu.txt" > "$work/out" 2> "$work/err" || fail "dump --input=russian exited $?"
[[ -z "$(cat "$work/err")" ]] || fail "--input=russian reported: $(cat "$work/err")"
grep -q 'Irmologion' "$work/out" && fail "--input=russian gave Irmologion faces"

# Russian with stress marks is never taken for Church Slavonic (the marks are
# the accents' places and take no position of their own); forced, it is.
printf 'О\xcc\x81тче на\xcc\x81ш\r\n' > "$work/ru.txt"
"$cli" dump "$work/ru.txt" > "$work/out" 2> "$work/err" || fail "dump of Russian exited $?"
[[ -z "$(cat "$work/err")" ]] || fail "Russian reported: $(cat "$work/err")"
[[ $(wc -l < "$work/out") -eq 10 ]] || fail "Russian: the stress marks take positions: $(cat "$work/out")"
grep -q 'Irmologion' "$work/out" && fail "Russian with stress marks gave Irmologion faces"
"$cli" dump --input=unicode-cu "$work/ru.txt" > "$work/out" 2> "$work/err" || fail "dump --input=unicode-cu exited $?"
[[ $(grep -c $'\tIrmologion Acute$' "$work/out") -eq 2 ]] || fail "--input=unicode-cu: $(cat "$work/out")"
grep -qF "read as Unicode Church Slavonic; nothing dropped" "$work/err" || fail "--input=unicode-cu: $(cat "$work/err")"

"$cli" dump --input=cyrillic "$work/cu.txt" > /dev/null 2> "$work/err"
rc=$?
[[ $rc -eq 2 ]] || fail "--input=cyrillic exited $rc, want 2"
grep -qF -- "--input takes auto, unicode-cu or russian" "$work/err" || fail "--input=cyrillic: $(cat "$work/err")"

# copy keeps what dump shows; export gives a text the encoding can say back.
"$cli" copy "$work/cu.txt" "$work/cu.rtf" 2> /dev/null || fail "copy exited $?"
[[ "$(dump_cols "$work/cu.rtf")" == "$(dump_cols "$work/cu.txt")" ]] || fail "copy to RTF changed the text"
printf 'Бл҃гослове́нъ бг҃ъ на́шъ, всегда̀, ны́нѣ и҆ при́снѡ.\r\n' > "$work/sayable.txt"
"$cli" export "$work/sayable.txt" "$work/back.txt" 2> /dev/null || fail "export exited $?"
cmp -s "$work/back.txt" "$work/sayable.txt" || fail "export gave back $(cat "$work/back.txt")"

# grab and learn read the Unicode text as they read its RTF copy.
printf 'вѣ́рѣ всегѡ̀, всегѡ̀ всего́ ѿ над̾.\r\n' > "$work/small.txt"
"$cli" copy "$work/small.txt" "$work/small.rtf" 2> /dev/null || fail "copy of small.txt exited $?"
"$cli" grab "$work/small.txt" > "$work/grab-txt" 2> /dev/null || fail "grab of the Unicode text exited $?"
"$cli" grab "$work/small.rtf" > "$work/grab-rtf" 2> /dev/null || fail "grab of the RTF exited $?"
[[ -s "$work/grab-txt" ]] && cmp -s "$work/grab-txt" "$work/grab-rtf" ||
  fail "grab: $(cat "$work/grab-txt") against $(cat "$work/grab-rtf")"
db="$work/db"
mkdir "$db"
for base in udbasen iatbasen fbasen vbasen wbasen sbasen titbasen titbase2 korbasen sufbasen; do
  : > "$db/$base.txt"
done
"$cli" learn "$work/small.txt" --base-dir "$db" --dry-run > "$work/learn-txt" 2> "$work/err" ||
  fail "learn of the Unicode text exited $?: $(cat "$work/err")"
grep -qF "read as Unicode Church Slavonic" "$work/err" || fail "learn did not report the reading: $(cat "$work/err")"
"$cli" learn "$work/small.rtf" --base-dir "$db" --dry-run > "$work/learn-rtf" 2> /dev/null || fail "learn of the RTF exited $?"
grep -q '^words read: 6 ' "$work/learn-txt" && cmp -s "$work/learn-txt" "$work/learn-rtf" ||
  fail "learn: $(cat "$work/learn-txt") against $(cat "$work/learn-rtf")"

# --- Cathisma 1 -------------------------------------------------------------------
if [[ -n "${RUBRIKON_CORPUS_DIR:-}" && -f "$RUBRIKON_CORPUS_DIR/cathisma1-cu.utf8.txt" && -f "$RUBRIKON_CORPUS_DIR/cathisma1.rtf" ]]; then
  corpus=$RUBRIKON_CORPUS_DIR
  "$cli" copy "$corpus/cathisma1-cu.utf8.txt" "$work/c1.rtf" 2> "$work/err" || fail "copy of Cathisma 1 exited $?"
  grep -qF "nothing dropped; 88 superscript letters kept over their titla" "$work/err" || fail "Cathisma 1: $(cat "$work/err")"
  dump_cols "$work/c1.rtf" > "$work/c1.cols"
  dump_cols "$corpus/cathisma1.rtf" > "$work/ed.cols"
  [[ -s "$work/c1.cols" ]] && cmp -s "$work/c1.cols" "$work/ed.cols" ||
    fail "Cathisma 1 from Unicode differs from the edition: $(diff "$work/c1.cols" "$work/ed.cols" | sed -n 1,5p)"
else
  echo "note: the corpus was not found; the Cathisma 1 check is left out"
fi

finish
