#!/usr/bin/env bash
# rubrikon-cli korni: each word's analysis (prefix, empty line, root, one line
# per suffix, rest, empty line) printed in UTF-8; a missing base fails before
# any word.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool iconv
make_work

printf 'те\r\nтес\r\nход\r\n' | to_cp1251 > "$work/korbasen.txt"
printf 'ный\r\nит\r\n' | to_cp1251 > "$work/sufbasen.txt"
printf '12бог, тесный\r\nПриходит.\r\n' | to_cp1251 > "$work/doc.txt"

"$cli" korni "$work/doc.txt" --base-dir "$work" > "$work/out" 2> "$work/err" || fail "korni exited $? ($(cat "$work/err"))"
# 12бог: no root; тесный: ТЕС beats ТЕ; Приходит: prefix in its own case.
want=$'\n\n\n12БОГ\n\n\n\nТЕС\nНЫЙ\n\n\nПри\n\nХОД\nИТ\n\n\n'
[[ "$(cat "$work/out"; echo .)" == "$want." ]] || fail "output: $(show_bytes "$work/out" 400)"

rm "$work/sufbasen.txt"
"$cli" korni "$work/doc.txt" --base-dir "$work" > "$work/out" 2> "$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "missing suffix base exited $rc, want 1"
grep -qF "$work/sufbasen.txt: File not found" "$work/err" || fail "missing suffix base: $(cat "$work/err")"
[[ ! -s "$work/out" ]] || fail "missing suffix base printed an analysis"

"$cli" korni 2> /dev/null
[[ $? -eq 2 ]] || fail "korni without DOCUMENT accepted"

finish
