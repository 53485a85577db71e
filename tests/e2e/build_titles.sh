#!/usr/bin/env bash
# scripts/build-titles: the lines it makes from a small book and a small
# title table (a form line only for a spelt-out word common enough, placed
# before the stems, keeping the accent of the first letter), the same bytes
# twice, the books of another usage listed (of either usage, as chosen), the
# share of titled occurrences of a word titled only sometimes, the neighbour
# records of a word written both ways (and of one titled in two forms), a word whose letters the lines
# leave wrong mended by a whole-word line, a family mostly titled made a
# stem, an abbreviation two stems share undone into the word the books spell
# out, a word in numeral letters told from a numeral, and a table it cannot
# read named with its line, nothing written.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool python3
require_tool xz
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
make_work

# ѻ҆́ч҃е 12 times (a line of its own), а҆́гг҃лъ twice (too few), бг҃ъ 8 times
# (its whole-word line writes it), and ѻ҆́тче spelt out, which no line undoes.
{
  for _ in $(seq 12); do printf 'ѻ҆́ч҃е '; done
  for _ in $(seq 2); do printf 'а҆́гг҃лъ '; done
  for _ in $(seq 8); do printf 'бг҃ъ '; done
  printf 'ѻ҆́тче ѻ҆́тче.\n'
} | xz > "$work/book.txt.xz"

cat > "$work/titles.tab" <<'TAB'
# a comment
[first]
отъ t 1 Irmologion
[stems]
отч oч 2
нгел ггл 2
[whole]
богъ бгъ 2
TAB

# expect_bases DIR LABEL: DIR's titbasen.txt and titbase2.txt, read from
# code page 1251, hold $want_main and $want_second (printf formats).
expect_bases() {
  local name want
  for name in titbasen titbase2; do
    if [[ $name == titbasen ]]; then want=$want_main; else want=$want_second; fi
    [[ "$(from_cp1251 < "$1/$name.txt" | od -An -c)" == "$(printf "$want" | od -An -c)" ]] ||
      fail "$name.txt$2: $(from_cp1251 < "$1/$name.txt")"
  done
}

# build_case DIR LABEL: build-titles on DIR/book.txt.xz with DIR/titles.tab,
# into DIR, whose bases must then hold $want_main and $want_second.
build_case() {
  python3 "$src/scripts/build-titles" --table "$1/titles.tab" --cli "$cli" --out "$1" "$1/book.txt.xz" \
    > "$work/out" 2> "$work/err" || fail "build-titles ($2) exited $?: $(cat "$work/err")"
  expect_bases "$1" " ($2)"
}

run() {  # OUT: build-titles into OUT
  python3 "$src/scripts/build-titles" --table "$work/titles.tab" --cli "$cli" --out "$1" "$work/book.txt.xz" \
    > "$work/out" 2> "$work/err"
}
run "$work/a" || fail "build-titles exited $?: $(cat "$work/err")"
want_main='отче отче 1 Irmologion BrthAcute\r\nотч oч 2 Irmologion SimplexTitled\r\nнгел ггл 2 Irmologion SimplexTitled\r\n'
want_second='отъ t 1 Irmologion\r\nбогъ бгъ 2 Irmologion SimplexTitled\r\n'
expect_bases "$work/a" ""
grep -q '3 titled forms in 1 books: 1 form lines' "$work/err" || fail "report: $(cat "$work/err")"

# A second book that spells out what the first titles is of another usage:
# listed, and its spelt-out words weigh nothing against the first's titled.
printf 'ѻ҆́тче ѻ҆́тче ѻ҆́тче бг҃ъ.\n' | xz > "$work/other.txt.xz"
python3 "$src/scripts/build-titles" --table "$work/titles.tab" --cli "$cli" --out "$work/o" \
  --other-usage-out "$work/other.list" "$work/book.txt.xz" "$work/other.txt.xz" > "$work/out" 2> "$work/err" ||
  fail "build-titles with two books exited $?: $(cat "$work/err")"
[[ "$(cat "$work/other.list")" == "$work/other.txt.xz" ]] || fail "other usage: $(cat "$work/other.list")"
grep -q 'other.txt.xz: 25.0 % of the words the table abbreviates titled: neither usage' "$work/err" ||
  fail "share report: $(cat "$work/err")"
grep -q 'book.txt.xz: 91.7 % of the words the table abbreviates titled: service usage$' "$work/err" ||
  fail "share report: $(cat "$work/err")"

# A book that titles 5 in 6 (83 %) is of the Bible's usage: with --usage
# bible the other two are listed; the shares give отче as the service book
# titles it (12 of 14) and as the Bible's does (5 of 6); бг҃ъ, always titled
# where written, has no line.
{
  for _ in $(seq 5); do printf 'ѻ҆́ч҃е '; done
  printf 'ѻ҆́тче.
'
} | xz > "$work/bible.txt.xz"
python3 "$src/scripts/build-titles" --table "$work/titles.tab" --cli "$cli" --out "$work/bible" --usage bible \
  --other-usage-out "$work/bible.list" --shares-out "$work/shares.txt" \
  "$work/book.txt.xz" "$work/other.txt.xz" "$work/bible.txt.xz" > "$work/out" 2> "$work/err" ||
  fail "build-titles --usage bible exited $?: $(cat "$work/err")"
[[ "$(cat "$work/bible.list")" == "$(printf '%s\n' "$work/book.txt.xz" "$work/other.txt.xz")" ]] ||
  fail "other usage of the Bible's: $(cat "$work/bible.list")"
grep -q 'bible.txt.xz: 83.3 % of the words the table abbreviates titled: bible usage$' "$work/err" ||
  fail "share report (bible): $(cat "$work/err")"
[[ "$(from_cp1251 < "$work/shares.txt" | od -An -c)" == "$(printf 'отче 86 83\r\n' | od -An -c)" ]] ||
  fail "shares: $(from_cp1251 < "$work/shares.txt")"

# The neighbour records of a word the books of the usage write both ways:
# ѻ҆́ч҃е 30 times after и, ѻ҆́тче 3 times after a comma; its commonest titled
# form, and every neighbour seen twice or more (before the full stop, once,
# is left out).
{
  for _ in $(seq 30); do printf 'и ѻ҆́ч҃е '; done
  printf ', ѻ҆́тче, ѻ҆́тче, ѻ҆́тче.\n'
} | xz > "$work/near.txt.xz"
printf '[stems]\nотч oч 2\n' > "$work/near.tab"
python3 "$src/scripts/build-titles" --table "$work/near.tab" --cli "$cli" --out "$work/near" \
  --near-out "$work/near.txt" "$work/near.txt.xz" > "$work/out" 2> "$work/err" ||
  fail "build-titles --near-out exited $?: $(cat "$work/err")"
want='отче 30 3 = oче 2 Irmologion SimplexTitled\r\nотче 0 3 after ,\r\nотче 30 0 after и\r\nотче 1 2 before ,\r\nотче 29 0 before и\r\n'
[[ "$(from_cp1251 < "$work/near.txt" | od -An -c)" == "$(printf "$want" | od -An -c)" ]] ||
  fail "neighbour records: $(from_cp1251 < "$work/near.txt")"

# A word titled in two forms: хрⷭ҇тѐ 23 times, хрⷭ҇тѣ̀ 4 times after во. Its
# `+` record holds the second form (with its superscript letter) and its
# neighbours; the word after it in that form sees it as христе+ (ѻ҆́ч҃е after
# христе+, ѻ҆́тче after христе). --forms-near-out writes the `+` records alone.
{
  for _ in 1 2 3 4; do printf 'во хрⷭ҇тѣ̀ ѻ҆́ч҃е\n'; done
  for _ in 1 2 3; do printf 'и҆ хрⷭ҇тѐ ѻ҆́тче\n'; done
  for _ in $(seq 20); do printf 'хрⷭ҇тѐ\n'; done
} | xz > "$work/forms.txt.xz"
printf '[stems]\nотч oч 2\nхрист хрт 2\n' > "$work/forms.tab"
python3 "$src/scripts/build-titles" --table "$work/forms.tab" --cli "$cli" --out "$work/forms" \
  --near-out "$work/forms-near.txt" --forms-near-out "$work/forms-only.txt" "$work/forms.txt.xz" > "$work/out" \
  2> "$work/err" || fail "build-titles --forms-near-out exited $?: $(cat "$work/err")"
forms='христе 4 23 + хртэ 2 Irmologion SimplexTitled\tс\r\nхристе 0 20 after $\r\nхристе 4 0 after во\r\n'
forms+='христе 0 3 after и\r\nхристе 0 20 before $\r\nхристе 4 3 before отче\r\n'
want='отче 4 3 = oче 2 Irmologion SimplexTitled\r\nотче 0 3 after христе\r\nотче 4 0 after христе+\r\n'
want+="отче 4 3 before \$\r\n$forms"
[[ "$(from_cp1251 < "$work/forms-near.txt" | od -An -c)" == "$(printf "$want" | od -An -c)" ]] ||
  fail "records of two titled forms: $(from_cp1251 < "$work/forms-near.txt")"
[[ "$(from_cp1251 < "$work/forms-only.txt" | od -An -c)" == "$(printf "$forms" | od -An -c)" ]] ||
  fail "--forms-near-out: $(from_cp1251 < "$work/forms-only.txt")"

run "$work/b" || fail "build-titles (again) exited $?: $(cat "$work/err")"
cmp -s "$work/a/titbasen.txt" "$work/b/titbasen.txt" && cmp -s "$work/a/titbase2.txt" "$work/b/titbase2.txt" ||
  fail "a second run gave other bytes"

# A form whose form line a commoner longer word keeps out (хрⷭ҇то́выхъ holds
# христовы) gets a whole-word line on what the stem leaves of it, last. The
# titled lines name the superscript letter the book writes over their letter
# (TAB с); богъ, which the book does not write, names none.
mkdir -p "$work/m"
{
  for _ in $(seq 12); do printf 'хрⷭ҇тѡ́вы '; done
  for _ in $(seq 30); do printf 'хрⷭ҇то́выхъ '; done
  printf '\n'
} | xz > "$work/m/book.txt.xz"
printf '[stems]\nхрист хрт 2\n[whole]\nбогъ бгъ 2\n' > "$work/m/titles.tab"
want_main='христовыхъ христовыхъ 6 Irmologion Acute\r\nхрист хрт 2 Irmologion SimplexTitled\tс\r\n'
want_second='богъ бгъ 2 Irmologion SimplexTitled\r\nхртовы хртwвы 2 Irmologion SimplexTitled\tс\r\n'
build_case "$work/m" "mended word"

# Words the table undoes in two ways or that look like numerals: чⷭ҇таѧ is
# spelt out as чистая, the word the book spells out, not as the чест- of
# the line before (чист- stays a family: more of its words are spelt out); сн҃а (the letters of 251) is a word, its two-letter
# abbreviation undone into сына, spelt out 10 times; с҃а, one letter under
# the titla, stays a numeral though стиха is spelt out as often.
mkdir -p "$work/n"
{
  for _ in $(seq 12); do printf 'сн҃а с҃а чⷭ҇таѧ '; done
  for _ in $(seq 10); do printf 'сы́на стїха̀ '; done
  printf 'чи́стаѧ чи́стаѧ чи́стѣ чи́стꙋ.\n'
} | xz > "$work/n/book.txt.xz"
printf '[families]\nсын сн 2\nстих с 1\nчест чт 1\nчист чт 1\n[whole]\nбогъ бгъ 2\n' > "$work/n/titles.tab"
want_main=''
want_second='богъ бгъ 2 Irmologion SimplexTitled\r\nсына сна 2 Irmologion SimplexTitled\r\nчистая чтая 1 Irmologion SimplexTitled\tс\r\n'
build_case "$work/n" "numeral letters, two ways"
grep -q '1 forms in numeral letters taken as words' "$work/err" || fail "report: $(cat "$work/err")"

# A family the book mostly titles ships as a stem (млⷭ҇рд-, spelt out once
# in 11); мт҃и is titled 10 times in 13 too, but the verbs in -мати that
# hold its letters are more of the words: it keeps its whole-word line.
mkdir -p "$work/f"
{
  for _ in $(seq 5); do printf 'млⷭ҇рдїе млⷭ҇рдꙋ '; done
  for _ in $(seq 10); do printf 'мт҃и '; done
  printf 'милосе́рдїе прїима́ти ѡ҆бъима́ти понима́ти.\n'
} | xz > "$work/f/book.txt.xz"
printf '[families]\nмилосерд млрд 2\nмати мти 2\n' > "$work/f/titles.tab"
want_main='милосердие милосердiе 9 Irmologion\r\nмилосерд млрд 2 Irmologion SimplexTitled\tс\r\n'
want_second='мати мти 2 Irmologion SimplexTitled\r\n'
build_case "$work/f" "families"
grep -q '1 families taken as stems' "$work/err" || fail "report: $(cat "$work/err")"

# A table it cannot read: the file and line named, nothing written.
while IFS='|' read -r line why; do
  printf '[stems]\nотч oч 2\n%s\n' "$line" > "$work/titles.tab"
  rm -rf "$work/c"
  if run "$work/c"; then
    fail "the table line '$line' was taken"
  else
    grep -q "$work/titles.tab:3: $why" "$work/err" || fail "for '$line': $(cat "$work/err")"
  fi
  [[ ! -e "$work/c" ]] || fail "for '$line' something was written"
done <<'CASES'
отч oч|expected KEY ABBREVIATION POSITION
отч oч 3|expected KEY ABBREVIATION POSITION
отч oч два|expected KEY ABBREVIATION POSITION
[none]|unknown section
отч ѿ 1|a letter outside code page 1251
CASES
finish
