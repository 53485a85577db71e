#!/usr/bin/env bash
# Every caption fits as X draws it: the Qt test of the captions runs on a
# real X display (Xvfb, 1280 x 900) instead of the offscreen platform, in
# English and in Russian. No window manager: one that is still starting when
# a window is mapped may never show it, and the captions do not depend on it.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
for tool in Xvfb; do
  require_tool "$tool" "scripts/install-deps --tests"
done
build="${RUBRIKON_BUILD_DIR:?RUBRIKON_BUILD_DIR is not set}"
for t in app_test_caption_fit; do
  [[ -x $build/tests/app/$t ]] || skip "no $t in $build/tests/app"
done
make_work

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# until_ok SECONDS COMMAND...: polls COMMAND every tenth of a second.
until_ok() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" > /dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
until_ok 20 test -s "$work/display" || { fail "no X server: $(cat "$work/xvfb.log")"; finish; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# A sanitizer build reports the D-Bus library's own block at exit as a leak.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan_x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for t in app_test_caption_fit; do
  (cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/.config" QT_QPA_PLATFORM=xcb \
    "$build/tests/app/$t" > "$work/$t.log" 2>&1) ||
    fail "$t on X exited $?:"$'\n'"$(grep -A12 'FAIL!' "$work/$t.log" | sed -n 1,40p)"
  grep -q '^Totals: [0-9]* passed, 0 failed' "$work/$t.log" || fail "$t on X: $(tail -n 3 "$work/$t.log")"
done
finish
