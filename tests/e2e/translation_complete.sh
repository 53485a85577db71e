#!/usr/bin/env bash
# The Russian translation of the program has every text the program's sources
# hold, each finished: lupdate run over today's sources on a copy of
# app/translations/rubrikon_ru.ts adds a text it lacks as unfinished, so a
# text added without its translation fails here.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
lupdate=""
for l in "${RUBRIKON_LUPDATE:-}" /usr/lib/qt6/bin/lupdate "$(command -v lupdate6 || true)"; do
  [[ -n $l && -x $l ]] && lupdate=$l && break
done
[[ -n $lupdate ]] || { echo "FAIL: lupdate not found (Debian: qt6-l10n-tools)"; exit 1; }
ts="$src/app/translations/rubrikon_ru.ts"
make_work

count() { grep -c "$1" "$2"; }

[[ $(count 'type="unfinished"' "$ts") -eq 0 ]] || fail "rubrikon_ru.ts has unfinished entries:"$'\n'"$(grep -B2 'type="unfinished"' "$ts" | grep '<source>')"

cp "$ts" "$work/ru.ts"
"$lupdate" -silent -locations none "$src/app" -ts "$work/ru.ts" > "$work/lupdate.log" 2>&1 ||
  fail "lupdate exited $?: $(cat "$work/lupdate.log")"
messages=$(count '<message>' "$work/ru.ts")
[[ $messages -gt 50 ]] || fail "only $messages texts found in the sources: the check would see nothing"
missing=$(count 'type="unfinished"' "$work/ru.ts")
[[ $missing -eq 0 ]] || fail "$missing texts of the sources have no Russian translation:"$'\n'"$(grep -B2 'type="unfinished"' "$work/ru.ts" | grep '<source>')"
echo "$messages texts, $missing without translation"
finish
