#!/usr/bin/env bash
# scripts/build-titles types a book's word as a person types it (the key the
# neighbour records and the held-out benchmarks type the books with): the
# digraph ᲂу and its capital Оу are one letter у, with and without the
# breathing, at the start of a word and after a prefix; the monograph ꙋ, the
# omega, the iat and the final hard sign as they always were.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_tool python3
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}

python3 - "$src/scripts/build-titles" <<'PY'
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader('build_titles', sys.argv[1])
bt = importlib.util.module_from_spec(importlib.util.spec_from_loader('build_titles', loader))
loader.exec_module(bt)
cases = [
    ('ᲂу҆слы́ши', 'услыши'),      # small, breathing
    ('Оу҆слы́ши', 'услыши'),      # capital, breathing
    ('ᲂуслы́ши', 'услыши'),       # small, no breathing
    ('Оуслы́ши', 'услыши'),       # capital, no breathing
    ('Оу҆̀бо', 'убо'),            # capital, breathing and grave
    ('поᲂучи́сѧ', 'поучися'),     # the digraph after a prefix
    ('дꙋшѝ', 'души'),             # the monograph inside a word
    ('ѻ҆тца̀', 'отца'),
    ('Ѡ҆́ле', 'оле'),
    ('вѣ́ра', 'вера'),
    ('и҆зъ', 'из'),
    ('ѿ', 'от'),
]
bad = [(w, want, bt.typed_key(w)) for w, want in cases if bt.typed_key(w) != want]
for w, want, got in bad:
    print(f'FAIL: {w} typed as {got!r}, not {want!r}')
sys.exit(1 if bad else 0)
PY
