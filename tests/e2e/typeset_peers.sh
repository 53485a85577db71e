#!/usr/bin/env bash
# The typeset pages against their real readers, with the Ponomar font of the
# build tree (and nothing installed): LibreOffice prints the .odt to PDF,
# xelatex compiles the .tex, Chromium prints the .html; in each PDF the font
# is Ponomar, embedded, the letters are the document's (marks aside, which a
# PDF's text layer places where its glyphs stand) and the rubric is red.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_peer soffice "install the Debian package libreoffice-writer-nogui"
require_peer xelatex "install the Debian packages texlive-xetex and texlive-lang-cyrillic"
require_peer chromium "install the Debian package chromium"
require_peer pdffonts "install the Debian package poppler-utils"
require_peer python3 "install the Debian package python3"
make_work

fonts=${RUBRIKON_BUILD_DIR:?RUBRIKON_BUILD_DIR is not set}/share/fonts/truetype/rubrikon
[[ -f $fonts/Ponomar.ttf ]] || { echo "FAIL: the build tree has no $fonts/Ponomar.ttf"; exit 1; }
# The system's fonts and the build tree's, and a cache of this test's own.
cat > "$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$fonts</dir>
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$work/fonts.conf"

# A rubric in red (a title of the Irmologion faces), then text with titla,
# breathings, accents and the old letters, long enough for a drop cap.
cat > "$work/psalm.rtf" <<'RTF'
{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil\fcharset204 Irmologion;}{\f1\fnil\fcharset204 Irmologion Acute;}{\f2\fnil\fcharset204 Irmologion Breathing;}{\f3\fnil\fcharset204 Irmologion SimplexTitled;}{\f4\fnil\fcharset204 Irmologion BrthAcute;}{\f5\fnil\fcharset204 Irmologion Grave;}}
{\colortbl;\red204\green8\blue3;}
\pard\plain\f0\fs32\cf1 P\'e0\'eb\f1\'ee\f0\'ec\'fa \'e0.\cf0\par
\f0 \'c1\'eb\f3\'e6\f0\'e5\'ed\'fa \'ec\'f3\'e6\'fa, \f4\'e8\f0\'e6\f1\'e5\f0  \'ed\'e5 \f1\'e8\f0\'e4\'e5 \'ed\'e0 \'f1\'ee\'e2\f1\'fd\f0\'f2\'fa \'ed\'e5\'f7\'e5\'f1\'f2\'e8\'e2\f5\'fb\f0\'f5\'fa, \'e8 \'ed\'e0 \'ef\'f3\'f2\f5\'e8\f0  \'e3\'f0\'fd\'f8\'ed\'e8\'ea\'ee\'e2\'fa \'ed\'e5 \'f1\'f2\f1\'e0\f0 \'f2\'fa, \'e8 \'ed\'e0 \'f1\'e5\'e4\'e0\'ed\f5\'e8\f0  \'e3\'f3\'e1\'e8\'f2\'e5\'eb\'e5\'e9 \'ed\'e5 \'f1\'fd\'e4\'e5: \'ed\'ee \'e2\'ee \'e7\'e0\'ea\'ee\'ed\f1\'fd\f0  \'c3\'e4\'ed\'e5 \'e2\'ee\'eb\'ff \'e5\'e3\'ee, \'e8 \'e2\'ee \'e7\'e0\'ea\'ee\'ed\f1\'fd\f0  \'e5\'e3\'ee \'ef\'ee\'f3\'f7\'e8\'f2\'f1\'ff \'e4\'e5\'ed\'fc \'e8 \'ed\'ee\'f9\'fc.\par
}
RTF

"$cli" export "$work/psalm.rtf" "$work/psalm.txt" || { echo "FAIL: export to .txt exited $?"; exit 1; }
for ext in odt tex html; do
  "$cli" export "$work/psalm.rtf" "$work/psalm.$ext" --drop-cap 2 || { echo "FAIL: export to .$ext exited $?"; exit 1; }
done

# letters FILE: the file's letters, without blanks, marks, line breaks (NFD)
# or digits (the text has none; a PDF has its page numbers).
letters() {
  python3 -c '
import sys, unicodedata
t = unicodedata.normalize("NFD", open(sys.argv[1], encoding="utf-8").read())
print("".join(c for c in t if not c.isspace() and not c.isdigit() and unicodedata.category(c) != "Mn"))' "$1"
}
# red_pixels PDF: how many pixels of the first page are rubric red.
red_pixels() {
  pdftoppm -r 50 -f 1 -l 1 "$1" "$work/page" && python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
# P6 header: magic, width, height, maxval, then RGB bytes.
parts = data.split(maxsplit=4)
px = parts[4]
print(sum(1 for i in range(0, len(px) - 2, 3) if px[i] > 150 and px[i + 1] < 90 and px[i + 2] < 90))' "$work"/page*.ppm
  rm -f "$work"/page*.ppm
}
letters "$work/psalm.txt" > "$work/want"
[[ $(wc -c < "$work/want") -gt 250 ]] || fail "the text export is too short: $(cat "$work/want")"

# check_pdf LABEL PDF: Ponomar embedded, the letters back, red on the page.
check_pdf() {
  local label=$1 pdf=$2
  [[ -s $pdf ]] || { fail "$label: no PDF"; return; }
  pdffonts "$pdf" > "$work/fonts.txt" 2>&1
  awk 'NR > 2 && $1 ~ /Ponomar/ { found = 1; if ($(NF-4) != "yes") bad = 1 } END { exit !(found && !bad) }' \
    "$work/fonts.txt" || fail "$label: Ponomar not embedded: $(cat "$work/fonts.txt")"
  pdftotext -enc UTF-8 "$pdf" "$work/got.txt"
  letters "$work/got.txt" > "$work/got"
  if ! cmp -s "$work/want" "$work/got"; then
    diff "$work/want" "$work/got" > "$work/letters.diff"
    fail "$label: the PDF's letters differ: $(head -5 "$work/letters.diff")"
  fi
  local red
  red=$(red_pixels "$pdf")
  [[ ${red:-0} -gt 20 ]] || fail "$label: the rubric is not red on the page ($red red pixels)"
  echo "$label: $(grep -c Ponomar "$work/fonts.txt") Ponomar font(s) embedded, letters as exported, $red red pixels"
}

# --- LibreOffice -------------------------------------------------------------
if timeout 300 soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf \
    --outdir "$work/odt" "$work/psalm.odt" > "$work/office.log" 2>&1; then
  check_pdf "ODT in LibreOffice" "$work/odt/psalm.pdf"
else
  fail "soffice could not convert the .odt: $(tail -3 "$work/office.log")"
fi

# --- XeLaTeX ---------------------------------------------------------------------
if (cd "$work" && timeout 300 xelatex -interaction=nonstopmode -halt-on-error psalm.tex > xelatex.log 2>&1); then
  check_pdf "TeX in xelatex" "$work/psalm.pdf"
  grep -q "Font shape.*undefined" "$work/psalm.log" && fail "xelatex substituted a font shape: $(grep 'Font shape' "$work/psalm.log")"
else
  fail "xelatex could not compile the .tex: $(grep -A3 '^!' "$work/xelatex.log")"
fi
# The body alone goes into a document of the user's.
"$cli" export "$work/psalm.rtf" "$work/body.tex" --body || fail "export --body exited $?"
sed -n '1,/\\begin{document}/p' "$work/psalm.tex" > "$work/host.tex"
printf '\\input{body.tex}\n\\end{document}\n' >> "$work/host.tex"
(cd "$work" && timeout 300 xelatex -interaction=nonstopmode -halt-on-error host.tex > host.log 2>&1) ||
  fail "a document that inputs the --body output did not compile: $(grep -A3 '^!' "$work/host.log")"

# --- Chromium --------------------------------------------------------------------
flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync --user-data-dir="$work/chromium" --no-pdf-header-footer --print-to-pdf="$work/html.pdf")
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
if timeout 300 chromium "${flags[@]}" "file://$work/psalm.html" > "$work/chromium.log" 2>&1; then
  check_pdf "HTML in Chromium" "$work/html.pdf"
else
  fail "chromium could not print the page: $(tail -3 "$work/chromium.log")"
fi

# Kept for a look, when asked: RUBRIKON_KEEP_PDF=DIR.
if [[ -n ${RUBRIKON_KEEP_PDF:-} ]]; then
  mkdir -p "$RUBRIKON_KEEP_PDF" && cp "$work"/odt/psalm.pdf "$RUBRIKON_KEEP_PDF/odt.pdf" &&
    cp "$work/psalm.pdf" "$RUBRIKON_KEEP_PDF/tex.pdf" && cp "$work/html.pdf" "$RUBRIKON_KEEP_PDF/html.pdf"
fi
finish
