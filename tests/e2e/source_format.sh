#!/usr/bin/env bash
# Every C++ source of the tree follows .clang-format.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
require_tool clang-format "install the Debian package clang-format"
require_tool git
cd "$src" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || skip "$src is not a git checkout"
files=()
while IFS= read -r f; do files+=("$f"); done < <(git ls-files '*.cpp' '*.h')
[[ ${#files[@]} -gt 100 ]] || fail "only ${#files[@]} sources found"
for f in "${files[@]}"; do
  [[ -f $f ]] || continue
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || fail "$f does not follow .clang-format (clang-format -i $f)"
done
echo "${#files[@]} sources checked"
finish
