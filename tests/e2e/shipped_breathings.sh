#!/usr/bin/env bash
# The invocation typed, converted with the shipped database (data/base) on
# the command line, with the context stage and without it: every word that
# begins with a vowel keeps its breathing (U+0486), Отца begins with ѻ, and
# the first line of the bundled sample comes out the same way.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool python3
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
[[ -f "$src/data/base/ctxbasen.txt" ]] || skip "data/base is missing"
make_work
cp -r "$src/data/base" "$work/db"

# check FILE: the words of FILE's lines (Unicode) that begin with a vowel
# carry the breathing on it, and no word begins with a plain О.
check() {
  python3 - "$1" <<'PY' || fail "$2: $(cat "$1")"
import sys
vowels = set('аеиоуыэюяѻѡєꙗѧѣїіѵᲂѹꙋ')
bad = []
for line in open(sys.argv[1], encoding='utf-8'):
    for word in line.split():
        word = word.strip(',.:;!?')
        if not word or word[0].lower() not in vowels:
            continue
        head = word[:3]
        if '\u0486' not in head or word[0] in 'Оо':
            bad.append(word)
sys.exit(1 if bad else 0)
PY
}

printf 'Во имя Отца и Сына и Святаго Духа\r\n' > "$work/in.txt"
head -3 "$src/data/sample/sample.txt" > "$work/sample.txt"
for how in "" --no-context; do
  for doc in in sample; do
    "$cli" convert "$work/$doc.txt" "$work/out.rtf" --base-dir "$work/db" $how > /dev/null ||
      fail "convert $doc $how exited $?"
    "$cli" export "$work/out.rtf" "$work/out.txt" > /dev/null || fail "export exited $?"
    check "$work/out.txt" "$doc ${how:-with the context stage}"
    grep -q 'Ѻ҆' "$work/out.txt" || fail "$doc ${how}: no Ѻ҆ in $(cat "$work/out.txt")"
  done
done
finish
