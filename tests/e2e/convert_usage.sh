#!/usr/bin/env bash
# rubrikon-cli convert --usage: the service books' title bases by default and
# with --usage=service (or --usage service), the Bible's pair with
# --usage=bible, each pair alone; an unknown usage and a database without the
# Bible's pair are refused with the file named, no output written; check
# reads the Bible's pair where the database has it, and asks for it nowhere.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

db="$work/db"
mkdir "$db"
base() { to_cp1251 | sed 's/$/\r/' > "$db/$1"; }
T="Irmologion SimplexTitled"
for f in fbasen.txt vbasen.txt sbasen.txt wbasen.txt udbasen.txt iatbasen.txt; do : | base "$f"; done
# The service books title давид and spell out зачало; the Bible's the other way.
printf 'давид двд 2 %s\n' "$T" | base titbasen.txt
: | base titbase2.txt
: | base titbible.txt
printf 'зачало зач 3 %s\n' "$T" | base titbible2.txt

printf 'давид зачало\n' > "$work/doc.txt"

# converted LABEL ARGS...: the document converted with ARGS, in Unicode.
converted() {
  local label=$1
  shift
  "$cli" convert "$work/doc.txt" "$work/out.rtf" --base-dir "$db" "$@" > /dev/null 2> "$work/err" ||
    fail "$label: convert exited $?: $(cat "$work/err")"
  "$cli" export "$work/out.rtf" "$work/out.txt" > /dev/null 2>&1 || fail "$label: export exited $?"
  tr -d '\r\n' < "$work/out.txt"
}

# LABEL | ARGS | the text
while IFS='|' read -r label args want; do
  # shellcheck disable=SC2086 # ARGS are separate words
  got=$(converted "$label" $args)
  [[ "$got" == "$want" ]] || fail "$label: '$got', expected '$want'"
done <<'CASES'
default||дв҃дъ зачало
service|--usage=service|дв҃дъ зачало
service, value apart|--usage service|дв҃дъ зачало
bible|--usage=bible|давидъ зач҃
CASES

expect_failure() {  # LABEL PATTERN ARGS...
  local label=$1 pattern=$2
  shift 2
  rm -f "$work/out2.rtf"
  if "$cli" convert "$work/doc.txt" "$work/out2.rtf" --base-dir "$db" "$@" > /dev/null 2> "$work/err"; then
    fail "$label: exit 0"
  elif ! grep -qF -- "$pattern" "$work/err"; then
    fail "$label: stderr was: $(cat "$work/err")"
  fi
  [[ -e "$work/out2.rtf" ]] && fail "$label: an output was written"
}
expect_failure "unknown usage" "--usage takes service or bible, not 'psalter'" --usage=psalter
expect_failure "no usage named" "--usage" --usage=
rm "$db/titbible.txt"
expect_failure "no Bible's title base" "$db/titbible.txt: File not found" --usage=bible
# The service books' usage never reads the Bible's pair.
[[ $(converted "service without the Bible's pair") == "дв҃дъ зачало" ]] || fail "service without the Bible's pair"

# The neighbour records of the service books: дух, which the lines title,
# is spelt out after мой; зачало, which they spell out, is titled after a
# bracket; a neighbour without a record, or a margin too thin, leaves the
# lines' form. The Bible's usage has no records here (its pair titles дух,
# once titbible.txt holds the stem) and is not changed by them.
printf 'дух дх 2 %s\n' "$T" | base titbasen.txt
{
  printf 'дух 10 10 = дхъ 2 %s\n' "$T"
  printf 'дух 0 8 after мой\nдух 1 1 after твой\n'
  printf 'зачало 5 5 = зач 3 %s\n' "$T"
  printf 'зачало 6 0 after (\nзачало 3 2 before 1\n'
} | base titctx.txt
while IFS='|' read -r label text want; do
  printf '%s\n' "$text" > "$work/doc.txt"
  got=$(converted "$label")
  [[ "$got" == "$want" ]] || fail "neighbours, $label: '$got', expected '$want'"
done <<'CASES'
no record beside it|святой дух|свѧтой дх҃ъ
spelt out after мой|мой дух|мой дꙋхъ
too thin a margin|твой дух|твой дх҃ъ
titled after a bracket|(зачало 1)|(зач҃ а҃)
spelt out elsewhere|зачало 2|зачало в҃
at the start of a line|дух мой|дх҃ъ мой
CASES
printf 'дух дх 2 %s\n' "$T" | base titbible.txt
printf 'мой дух (зачало 1)\n' > "$work/doc.txt"
[[ $(converted "the Bible's usage" --usage=bible) == "мой дх҃ъ (зач҃ а҃)" ]] ||
  fail "the Bible's usage took the service books' neighbour records: $(converted "again" --usage=bible)"
printf 'дух 10 10 = дхъ 2 %s\nдух 1 1 besides мой\n' "$T" | base titctx.txt
expect_failure "a bad neighbour record" "$db/titctx.txt:2: expected =, +, after or before, not 'besides'"

# A word the books title in two forms: христе, which the lines write хрⷭ҇те,
# takes its second form хрⷭ҇тѣ (with the form's superscript letter) where the
# neighbours call for it, after во or before иисусе; where they say nothing,
# or too little, the lines' form; a word the lines leave spelt out (спасе)
# stays so. The word after a second form sees it keyed with `+`: сыне takes
# its second form after христе+, not after христе.
printf 'христ хрт 2 %s\tс\nсын сн 2 %s\n' "$T" "$T" | base titbasen.txt
{
  printf 'сыне 4 20 + снэ 2 %s\nсыне 5 0 after христе+\n' "$T"
  printf 'христе 6 20 + хртэ 2 %s\tс\n' "$T"
  printf 'христе 6 0 after во\nхристе 2 1 after о\nхристе 5 0 before иисусе\n'
  printf 'спасе 6 20 + спсэ 2 %s\nспасе 6 0 after во\n' "$T"
} | base titctx.txt
# Written in Unicode, which keeps the superscript letters.
while IFS='|' read -r label text want; do
  printf '%s\n' "$text" > "$work/doc.txt"
  "$cli" convert "$work/doc.txt" "$work/out.txt" --base-dir "$db" > /dev/null 2> "$work/err" ||
    fail "second form, $label: convert exited $?: $(cat "$work/err")"
  got=$(tr -d '\r\n' < "$work/out.txt")
  [[ "$got" == "$want" ]] || fail "second form, $label: '$got', expected '$want'"
done <<'CASES'
after во|во христе|во хрⷭ҇тѣ
before иисусе|христе иисусе|хрⷭ҇тѣ і҆исꙋсе
no record beside it|боже христе|боже хрⷭ҇те
too thin a margin|о христе|ѻ҆ хрⷭ҇те
spelt out by the lines|во спасе|во спасе
after a second form|во христе сыне|во хрⷭ҇тѣ сн҃ѣ
after the lines' form|боже христе сыне|боже хрⷭ҇те сн҃е
CASES

# check: a wrong line of the Bible's pair is listed; without the pair (above)
# the database is sound.
"$cli" check --base-dir "$db" > "$work/check" 2>&1 || fail "check without the Bible's pair: $(cat "$work/check")"
printf 'зачало зач 3 %s\nдавид  1 Irmologion\n' "$T" | base titbible.txt
"$cli" check --base-dir "$db" > "$work/check" 2> /dev/null && fail "check passed a wrong line of titbible.txt"
[[ "$(cat "$work/check")" == "$db/titbible.txt:2: empty replacement: the word would be replaced by nothing" ]] ||
  fail "check listed: $(cat "$work/check")"
finish
