#!/usr/bin/env bash
# The desktop program on a real X display (Xvfb with a window manager), driven
# as a user drives it: a sentence with spaces typed into the editor, Start,
# the manual stages answered by keys, Save through the file dialog; the saved
# document is then read back. Screenshots of the grown window and of the
# Unicode preview are left in the build folder for the eye.
#
# Every wait is for a condition (a window, a file, a base that grew), polled
# with a bounded time; no verdict rests on a pause.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
for tool in Xvfb xdotool xmodmap openbox xwd xprop xwininfo iconv xxd xwdtopnm pnmtopng pnmcut pnmtoplainpnm; do
  require_tool "$tool" "scripts/install-deps --tests"
done
program="${RUBRIKON_BUILD_DIR:?RUBRIKON_BUILD_DIR is not set}/app/rubrikon"
[[ -x $program ]] || skip "no desktop program at $program"
make_work
shots="$RUBRIKON_BUILD_DIR/tests/screenshots-x11"
mkdir -p "$shots"

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every tenth of a
# second until it succeeds; false (and a failure named DESCRIPTION) when the
# time is up.
wait_for() {
  local limit=$1 what=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@" > /dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      fail "timed out after ${limit}s waiting for $what"
      return 1
    fi
    sleep 0.1
  done
}

# shoot WINDOW NAME: the window as a PNG in the screenshot folder.
shoot() {
  xwd -silent -id "$1" -out "$work/$2.xwd" || { fail "xwd of $2 exited $?"; return; }
  xwdtopnm "$work/$2.xwd" 2> /dev/null | pnmtopng > "$shots/$2.png" || { fail "no PNG of $2"; return 1; }
}

# painted_bottom WINDOW NAME: the window's last rows are painted (the status
# bar, not the blank of a window that has grown but not yet laid itself out).
painted_bottom() {
  shoot "$1" "$2" || return 1
  local h pixel
  eval "$(xdotool getwindowgeometry --shell "$1")"
  h=$HEIGHT
  pixel=$(xwdtopnm "$work/$2.xwd" 2> /dev/null | pnmcut -left 4 -top $((h - 4)) -width 1 -height 1 | pnmtoplainpnm | tail -n 1)
  [[ -n $pixel && $pixel != *"255 255 255"* ]]
}

# --- the display, a window manager, the program --------------------------------
# The X server picks a free display itself and names it on the descriptor.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 20 "the X server" test -s "$work/display" || { finish; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"


db="$work/db"
mkdir -p "$db" "$work/home"
to_cp1251() { iconv -f UTF-8 -t CP1251; }
for base in fbasen vbasen wbasen sbasen titbasen titbase2 iatbasen; do : > "$db/$base.txt"; done
printf 'слава 3 Acute\r\n' | to_cp1251 > "$db/udbasen.txt"

(cd "$db" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb \
  exec "$program" > "$work/program.log" 2>&1) &
pids+=($!)
# viewable_named PATTERN: the first mapped window whose title matches.
viewable_named() {
  local id
  for id in $(xdotool search --name "$1" 2> /dev/null); do
    if [[ $(xwininfo -id "$id" 2> /dev/null) == *"IsViewable"* ]]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
# The main window's title names the document: "Untitled - TARVELN Rubrikon V...".
main_window() { viewable_named ' - TARVELN Rubrikon V'; }
shown() { [[ -n $("$1") ]]; }
wait_for 30 "the main window" shown main_window || { cat "$work/program.log"; finish; exit 1; }
wid=$(main_window)
# The window manager comes after the main window is up, and adopts it: a
# window mapped while the manager is still starting may never be shown.
openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 "the window manager" xprop -root _NET_SUPPORTING_WM_CHECK || { finish; exit 1; }
framed() { [[ $(xprop -id "$wid" _NET_FRAME_EXTENTS 2> /dev/null) == *=* ]]; }
wait_for 20 "the window manager to frame the main window" framed || { finish; exit 1; }
xdotool windowactivate --sync "$wid" 2> /dev/null || xdotool windowfocus --sync "$wid"

# The window opens at a size that uses the screen, not at its smallest size
# (the layout as given, grown by the factor of the system font), which the
# window manager is told; the controls' places follow from it.
geometry() { xdotool getwindowgeometry --shell "$wid"; }
eval "$(geometry)"
((WIDTH >= 1000 && HEIGHT >= 700)) || fail "the window opened at ${WIDTH} x ${HEIGHT} on a 1280 x 900 screen"
read -r min_w min_h < <(xprop -id "$wid" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
[[ -n $min_w && -n $min_h ]] || fail "the window names no smallest size: $(xprop -id "$wid" WM_NORMAL_HINTS)"
scale=$(awk -v w="$min_w" 'BEGIN { printf "%.4f", w / 678 }')
wait_for 20 "the opened window painted" painted_bottom "$wid" main_window_opened
# click_at X Y: a click at a place of the layout as given, in the window's
# current layout (the controls below the editor move down as it grows).
click_at() {
  eval "$(geometry)"
  local dy x y
  dy=$((HEIGHT - min_h))
  x=$(awk -v s="$scale" -v v="$1" 'BEGIN { printf "%d", v * s }')
  y=$(awk -v s="$scale" -v v="$2" -v d="$dy" 'BEGIN { printf "%d", v * s + (v > 249 ? d : 0) }')
  xdotool mousemove --window "$wid" "$x" "$y" click 1
}

# --- a sentence with spaces, typed into the editor -------------------------------
# The Cyrillic letters get keys of their own first: xdotool would otherwise
# remap a key for every letter as it types, and a fast key may then arrive
# under the wrong letter.
code=200
for pair in "Cyrillic_es Cyrillic_ES" "Cyrillic_el Cyrillic_EL" "Cyrillic_a Cyrillic_A" \
            "Cyrillic_ve Cyrillic_VE" "Cyrillic_te Cyrillic_TE" "Cyrillic_ie Cyrillic_IE" \
            "Cyrillic_be Cyrillic_BE"; do
  xmodmap -e "keycode $code = $pair" || fail "xmodmap could not give $pair a key"
  code=$((code + 1))
done
click_at 300 100
xdotool type --delay 40 'Слава Тебе.'

# --- Start, and the answers by keys ----------------------------------------------
click_at 208 292
wait_for 30 "the accent stage's list" test -s "$db/prom.txt"
# answer KEY BASE: presses KEY until BASE grows (the stage appends its answers
# when it ends), a few seconds between presses: a key that arrives before the
# stage waits for it goes to the read-only editor and changes nothing.
answer() {
  local key=$1 base=$2 before tries=0
  before=$(stat -c %s "$db/$base")
  while ((tries < 10)); do
    xdotool key --window "$wid" "$key"
    local deadline=$((SECONDS + 4))
    while ((SECONDS < deadline)); do
      [[ $(stat -c %s "$db/$base") != "$before" ]] && return 0
      sleep 0.1
    done
    tries=$((tries + 1))
  done
  fail "the $base stage never took the key $key"
  return 1
}
# Тебе is not in the accent base: N says it has no accent; then the iat stage
# asks about its е, and N says there is no iat.
answer n udbasen.txt
answer n iatbasen.txt
from_cp1251() { iconv -f CP1251 -t UTF-8; }
grep -q '^Тебе .* none' <(from_cp1251 < "$db/udbasen.txt") ||
  fail "accent base after the answer: $(from_cp1251 < "$db/udbasen.txt")"
grep -q '^Тебе 0' <(from_cp1251 < "$db/iatbasen.txt") ||
  fail "iat base after the answer: $(from_cp1251 < "$db/iatbasen.txt")"

# --- the grown window, and the Unicode preview ------------------------------------
xdotool windowsize "$wid" 1100 760
grown() { eval "$(geometry)"; ((WIDTH >= 1000 && HEIGHT >= 700)); }
wait_for 10 "the window to grow" grown


# --- Save, through the file dialog -----------------------------------------------
click_at 272 272
# Titles are matched without regard to case: "^Save As" and not "^Save", which
# the main window's "saved.rtf - ..." would match.
save_dialog() { viewable_named '^(Save As|Сохранить)'; }
if wait_for 20 "the save dialog" shown save_dialog; then
  dialog=$(save_dialog)
  xdotool windowactivate --sync "$dialog" 2> /dev/null || true
  # The name field has the focus; a bare name gets .rtf.
  xdotool key --window "$dialog" ctrl+a
  xdotool type --delay 20 "$work/saved"
  xdotool key --window "$dialog" Return
  wait_for 20 "the saved document" test -s "$work/saved.rtf"
  gone() { [[ -z $(save_dialog) ]]; }
  wait_for 20 "the save dialog to close" gone ||
    for id in $(xdotool search --name . 2> /dev/null); do
      [[ $(xwininfo -id "$id") == *IsViewable* ]] && echo "still shown: $(xdotool getwindowname "$id")"
    done
fi
# The grown window once it has laid itself out and painted its bottom rows.
wait_for 20 "the grown window painted" painted_bottom "$wid" main_window_grown

if [[ -s "$work/saved.rtf" ]]; then
  "$cli" dump "$work/saved.rtf" > "$work/dump" || fail "dump of the saved document exited $?"
  # One line per character: position, byte, face. The space between the
  # words was typed, and слава carries its accent on the а.
  text=$(cut -f2 "$work/dump" | xxd -r -p | from_cp1251)
  [[ $text == 'Слава Тебе.' ]] || fail "saved text: '$text'"
  face3=$(awk -F'\t' '$1 == 3 { print $3 }' "$work/dump")
  [[ $face3 == 'Irmologion Acute' ]] || fail "face of the а of Слава: '$face3'"
fi

# The Unicode preview: Church Slavonic in Unicode, whatever fonts are installed.
click_at 123 259
preview() { viewable_named '^Unicode preview'; }
if wait_for 20 "the Unicode preview" shown preview; then
  pw=$(preview)
  eval "$(xdotool getwindowgeometry --shell "$pw")"
  ((X >= 0 && Y >= 0 && X + WIDTH <= 1280 && Y + HEIGHT <= 900)) ||
    fail "the preview opens outside the screen: $X,$Y ${WIDTH}x$HEIGHT"
  shoot "$pw" unicode_preview
fi
finish
