#!/usr/bin/env bash
# The shipped database is what scripts/build-base makes of the learning
# corpus and data/handmade/, and the tests' small database what it makes of
# the Horologion and tests/data/handmade/: each rebuilt here into a folder of
# its own must equal the committed one byte for byte, and the committed files
# must not change.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
corpus=${RUBRIKON_CORPUS_DIR:-}
[[ -n "$corpus" && -d "$corpus/learning" ]] || skip "learning corpus not found (RUBRIKON_CORPUS_DIR='$corpus')"
# Learning 3 million words under the sanitizers takes many minutes; the
# normal build checks the same bytes.
[[ -z "${RUBRIKON_SANITIZED:-}" ]] || skip "not under the sanitizers (the dev build checks the rebuild)"
make_work

sums() { (cd "$src" && sha256sum data/base/* data/handmade/* tests/data/base/* tests/data/handmade/*); }
before=$(sums)

# rebuilt NAME COMMITTED_DIR HANDMADE_DIR BOOKS...
rebuilt() {
  local name=$1 committed=$2 handmade=$3
  shift 3
  "$src/scripts/build-base" --cli "$cli" --out "$work/$name" --handmade "$handmade" "$@" > "$work/$name.out" 2>&1 ||
    fail "build-base ($name) exited $?: $(tail -n 5 "$work/$name.out")"
  local f
  for f in "$committed"/*.txt; do
    if [[ ! -f "$work/$name/$(basename "$f")" ]]; then
      fail "$name: $(basename "$f") was not rebuilt"
    elif ! cmp -s "$f" "$work/$name/$(basename "$f")"; then
      fail "$name: $(basename "$f") differs from the rebuilt one (scripts/build-base rebuilds it; see tests/data/README.md for the tests' database): $(cmp "$f" "$work/$name/$(basename "$f")" 2>&1)"
    fi
  done
  for f in "$work/$name"/*.txt; do
    [[ -f "$committed/$(basename "$f")" ]] || fail "$name: $(basename "$f") is built but not committed"
  done
}
rebuilt shipped "$src/data/base" "$src/data/handmade" "$corpus/learning"
rebuilt tests "$src/tests/data/base" "$src/tests/data/handmade" "$corpus/learning/Chasoslov1991.txt.xz"

[[ $(sums) == "$before" ]] || fail "the committed files changed"
finish
