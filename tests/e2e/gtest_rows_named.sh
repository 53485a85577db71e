#!/usr/bin/env bash
# Every row of a parameterised GoogleTest table prints as something a reader
# can tell apart: its parameter has a PrintTo (or operator<<), so neither the
# test list nor a failure message shows the bytes of a struct, which hold
# addresses and change from build to build.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
tests=${RUBRIKON_CORE_TESTS:-}
[[ -x $tests ]] || { echo "FAIL: RUBRIKON_CORE_TESTS does not name the core test program: '$tests'"; exit 1; }
make_work

"$tests" --gtest_list_tests > "$work/list" || fail "--gtest_list_tests exited $?"
params=$(grep -c 'GetParam() = ' "$work/list")
[[ $params -gt 0 ]] || fail "no parameterised rows listed: the check would see nothing"
dumps=$(grep -c 'byte object <' "$work/list")
[[ $dumps -eq 0 ]] || fail "$dumps rows print as raw bytes:"$'\n'"$(awk '/^[^ ]/ { suite = $0 } /byte object </ { print suite }' "$work/list" | sort | uniq -c)"
echo "$params parameterised rows, $dumps printed as raw bytes"
finish
