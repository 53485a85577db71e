#!/usr/bin/env bash
# rubrikon-cli export to HTML: the page of the hand-accented Cathisma 1 opens in
# headless Chromium and renders (a screenshot with text on it).
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_corpus cathisma1.rtf
require_tool chromium "scripts/install-deps --with-peers installs it"
chromium=$(command -v chromium)
make_work

page="$work/cathisma1.html"
"$cli" export "$corpus/cathisma1.rtf" "$page" || { echo "FAIL: export to .html exited $?"; exit 1; }

grep -q '<html lang="cu">' "$page" || fail "no lang=\"cu\""
grep -q '<meta charset="utf-8">' "$page" || fail "no UTF-8 charset"
grep -q 'font-family: "Ponomar", "Noto Serif", "Old Standard TT", serif' "$page" || fail "fonts not named"
paras=$(grep -c '^<p>' "$page")
lines=$(wc -l < "$corpus/cathisma1-cu.utf8.txt")
[[ $paras -eq $lines ]] || fail "$paras paragraphs, want $lines"
grep -qF '<p>По бл҃гослове́нїю Ст҃ѣ́йшагѡ Патрїа́рха Моско́вскагѡ и҆ всеѧ̀ Рꙋсѝ Пі́мена</p>' "$page" ||
  fail "first paragraph not as the corpus writes it"

# Chromium, quiet and isolated: no network, no profile of the user's.
shoot() {  # URL PNG
  local flags=(--headless --disable-gpu --no-first-run --disable-background-networking
               --disable-component-update --disable-sync --user-data-dir="$(mktemp -d -p "$work")"
               --window-size=1000,1400 --screenshot="$2")
  [[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
  timeout 300 "$chromium" "${flags[@]}" "$1" > "$work/chromium.log" 2>&1
}

shot="$work/cathisma1.png"
shoot "file://$page" "$shot" || fail "chromium exited $? ($(tail -3 "$work/chromium.log"))"
# A blank page of the same size, to tell a rendered page from an empty one.
printf '<!DOCTYPE html><html><body></body></html>\n' > "$work/blank.html"
shoot "file://$work/blank.html" "$work/blank.png"

if [[ ! -s "$shot" ]]; then
  fail "no screenshot"
else
  [[ $(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "screenshot is not a PNG"
  size=$(stat -c %s "$shot")
  blank=$(stat -c %s "$work/blank.png" 2> /dev/null || echo 0)
  echo "screenshot: $size bytes (blank page: $blank bytes)"
  [[ $size -gt 20000 && $size -gt $((blank * 5)) ]] || fail "screenshot looks empty ($size bytes)"
fi

finish
