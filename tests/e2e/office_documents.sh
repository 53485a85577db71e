#!/usr/bin/env bash
# Word and OpenDocument files, with LibreOffice as the peer that writes and
# reads them:
#  1. the hand-accented Cathisma 1 RTF, saved by LibreOffice as .docx and as
#     .odt, reads with every byte and face of the RTF;
#  2. a Russian text saved by LibreOffice as .docx converts exactly as the
#     same text in .txt;
#  3. a .docx that convert writes opens in LibreOffice (saved back as RTF)
#     with the same characters and faces;
#  4. a zip bomb, a cut file and a Word 97 file are refused, naming the file,
#     and nothing is written.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

require_tool soffice "install the Debian package libreoffice-writer-nogui"
require_tool python3
require_cli
require_corpus cathisma1.rtf cathisma1-typed.utf8.txt
make_work

office() {
  if ! timeout 300 soffice -env:UserInstallation="file://$work/profile" --headless "$@" \
      >"$work/office.log" 2>&1; then
    cat "$work/office.log" >&2
    echo "FAIL: soffice $*" >&2
    exit 1
  fi
}

# dump FILE: position, byte and face of every character. The faces of line
# ends are a word processor's paragraph defaults, which change with its
# version, so only their bytes are kept.
dump() {
  "$cli" dump "$1" | awk -F'\t' '$2 == "0D" || $2 == "0A" { print $1 "\t" $2; next } { print }'
}

same() {  # label expected actual
  if diff -u "$2" "$3" >"$work/diff"; then
    echo "ok: $1"
  else
    fail "$1"
    head -n 20 "$work/diff"
  fi
}

# --- 1. hand-accented RTF through LibreOffice ------------------------------
cp "$corpus/cathisma1.rtf" "$work/cathisma1.rtf"
office --convert-to docx --outdir "$work/lo" "$work/cathisma1.rtf"
office --convert-to odt --outdir "$work/lo" "$work/cathisma1.rtf"
dump "$work/cathisma1.rtf" >"$work/rtf.dump"
[[ $(wc -l <"$work/rtf.dump") -gt 10000 ]] || fail "the RTF's dump is short"
for kind in docx odt; do
  dump "$work/lo/cathisma1.$kind" >"$work/$kind.dump"
  same "Cathisma 1 saved by LibreOffice as .$kind reads as its RTF" "$work/rtf.dump" "$work/$kind.dump"
done

# --- 2. a Russian text as .docx and as .txt --------------------------------
mkdir -p "$work/base"
cp "$RUBRIKON_SOURCE_DIR"/tests/data/base/*.txt "$work/base/"
cp "$corpus/cathisma1-typed.utf8.txt" "$work/typed.txt"
office --infilter="Text (encoded):UTF8" --convert-to docx:"MS Word 2007 XML" --outdir "$work/lo" "$work/typed.txt"
"$cli" convert "$work/typed.txt" "$work/from-txt.rtf" --base-dir "$work/base" >/dev/null 2>"$work/err" ||
  { cat "$work/err"; fail "convert of the .txt"; }
"$cli" convert "$work/lo/typed.docx" "$work/from-docx.rtf" --base-dir "$work/base" >/dev/null 2>"$work/err" ||
  { cat "$work/err"; fail "convert of the .docx"; }
dump "$work/from-txt.rtf" | cut -f2- | grep -v -x -e 0D -e 0A >"$work/from-txt.dump"
dump "$work/from-docx.rtf" | cut -f2- | grep -v -x -e 0D -e 0A >"$work/from-docx.dump"
[[ -s "$work/from-txt.dump" ]] || fail "nothing converted"
same "a Russian .docx converts as the same .txt" "$work/from-txt.dump" "$work/from-docx.dump"

# --- 3. our .docx read by LibreOffice --------------------------------------
"$cli" convert "$work/typed.txt" "$work/ours.docx" --base-dir "$work/base" >/dev/null 2>&1 || fail "convert to .docx"
office --convert-to rtf --outdir "$work/back" "$work/ours.docx"
dump "$work/ours.docx" >"$work/ours.dump"
dump "$work/from-txt.rtf" >"$work/ours-rtf.dump"
same "convert writes the same characters and faces in .docx as in .rtf" "$work/ours-rtf.dump" "$work/ours.dump"
dump "$work/back/ours.rtf" >"$work/back.dump"
same "LibreOffice opens our .docx with the same characters and faces" "$work/ours.dump" "$work/back.dump"

# --- 4. refusals -----------------------------------------------------------
python3 - "$work/bomb.docx" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("word/document.xml", "w", force_zip64=True) as f:
        block = b" " * (1 << 20)
        for _ in range(300):
            f.write(block)
PY
head -c 3000 "$work/lo/cathisma1.docx" >"$work/cut.docx"
printf '\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' >"$work/old.doc"
head -c 4000 /dev/zero >>"$work/old.doc"
for bad in bomb.docx cut.docx old.doc; do
  if "$cli" convert "$work/$bad" "$work/out-$bad.rtf" --base-dir "$work/base" >/dev/null 2>"$work/err"; then
    fail "$bad was converted"
  elif ! grep -q "$work/$bad" "$work/err"; then
    fail "the refusal of $bad does not name it: $(cat "$work/err")"
  elif [[ -e "$work/out-$bad.rtf" ]]; then
    fail "a refused $bad left an output"
  else
    echo "ok: $bad refused: $(head -n 1 "$work/err")"
  fi
done

finish
