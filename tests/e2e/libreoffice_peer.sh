#!/usr/bin/env bash
# LibreOffice as a real peer of our RTF reader and writer.
#  1. RTF that LibreOffice writes (Cyrillic as \uN\'3f under \fcharset0 fonts,
#     one font per family) loads with the right characters and faces.
#  2. RTF that we write opens in LibreOffice with every face and character:
#     converted to HTML, each run keeps its face name and its text.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
# Every step here must work for the next to mean anything: stop at the first
# that fails.
set -e

require_tool soffice "install the Debian package libreoffice-writer-nogui"
require_cli
make_work

# A private profile, so that parallel runs and a user's own LibreOffice do not
# clash; a timeout, so that a hanging office fails the test instead of the run.
office() {
  if ! timeout 300 soffice -env:UserInstallation="file://$work/profile" --headless "$@" \
      >"$work/office.log" 2>&1; then
    cat "$work/office.log" >&2
    echo "FAIL: soffice $*" >&2
    exit 1
  fi
}

compare() {  # label expected-file actual-file
  if diff -u "$2" "$3" >"$work/diff"; then
    echo "ok: $1"
  else
    echo "FAIL: $1" >&2
    cat "$work/diff" >&2
    failures=$((failures + 1))
  fi
}

# --- 1. LibreOffice's RTF into our reader -----------------------------------
cat >"$work/families.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>peer</title></head><body>
<p><span style="font-family:'Irmologion'">Бл</span><span style="font-family:'Irmologion SimplexTitled'">г</span><span style="font-family:'Irmologion'">осл</span><span style="font-family:'Irmologion Acute'">ѣ</span><span style="font-family:'Irmologion Breathing'">и</span></p>
<p><span style="font-family:'Irmologion BrthCircumflex'">Ещё мир,</span><span style="font-family:'Times New Roman'">Ab</span></p>
</body></html>
EOF
office --infilter='HTML (StarWriter)' --convert-to rtf --outdir "$work/lo" "$work/families.html"
if ! grep -q "\\\\u1041\\\\'3f" "$work/lo/families.rtf"; then
  echo "note: LibreOffice no longer writes Cyrillic as \\uN\\'3f; the test still checks what it reads" >&2
fi

# Position, page byte, face; the faces of line ends are LibreOffice's paragraph
# defaults, which change with its version, so only their bytes are compared.
cat >"$work/expected-dump" <<'EOF'
1	C1	Irmologion
2	EB	Irmologion
3	E3	Irmologion SimplexTitled
4	EE	Irmologion
5	F1	Irmologion
6	EB	Irmologion
7	98	Irmologion Acute
8	E8	Irmologion Breathing
9	0D
10	0A
11	C5	Irmologion BrthCircumflex
12	F9	Irmologion BrthCircumflex
13	B8	Irmologion BrthCircumflex
14	20	Irmologion BrthCircumflex
15	EC	Irmologion BrthCircumflex
16	E8	Irmologion BrthCircumflex
17	F0	Irmologion BrthCircumflex
18	2C	Irmologion BrthCircumflex
19	41	Times New Roman
20	62	Times New Roman
21	0D
22	0A
EOF
if "$cli" dump "$work/lo/families.rtf" >"$work/dump" 2>"$work/dump.err"; then
  awk -F'\t' '{ if ($2 == "0D" || $2 == "0A") print $1 "\t" $2; else print }' "$work/dump" \
    >"$work/actual-dump"
  compare "LibreOffice's RTF loads with its characters and faces" "$work/expected-dump" "$work/actual-dump"
else
  echo "FAIL: rubrikon-cli dump of LibreOffice's RTF:" >&2
  cat "$work/dump.err" >&2
  failures=$((failures + 1))
fi

# --- 2. Our RTF into LibreOffice ----------------------------------------------
# Code page 1251 bytes, a letter the page lacks (\u1123, ѣ) and faces whose
# names have blanks, as a converted psalter has them.
cat >"$work/source.rtf" <<'EOF'
{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil\fcharset204 Irmologion;}{\f1\fnil\fcharset204 Irmologion SimplexTitled;}{\f2\fnil\fcharset204 Irmologion Acute;}{\f3\fnil\fcharset204 Irmologion Breathing;}}
{\colortbl;\red255\green0\blue0;}
\pard\plain\f0\fs32 \'c1\'eb\f1 \'e3\f0 \'ee\'f1\'eb\f2 \u1123?\f0 \'ed\'fa\par
\f3\cf1 \'c8\f0\cf0  \'ec\'e8\'f0\'fa\par
}
EOF
if ! "$cli" copy "$work/source.rtf" "$work/ours.rtf" 2>"$work/copy.err"; then
  echo "FAIL: rubrikon-cli copy:" >&2
  cat "$work/copy.err" >&2
  exit 1
fi
office --convert-to html --outdir "$work/html" "$work/ours.rtf"

# Each stretch of text with the face of the <font face="..."> around it. Blanks
# at the ends of a stretch are HTML layout (LibreOffice breaks lines there), so
# they are trimmed and blank stretches dropped.
awk '
  BEGIN { RS = "<"; depth = 0 }
  NR > 1 {
    tag = $0; text = ""
    if ((gt = index($0, ">")) > 0) { tag = substr($0, 1, gt - 1); text = substr($0, gt + 1) }
    if (tag ~ /^font/) {
      face = faces[depth]
      if (match(tag, /face="[^",]*/)) face = substr(tag, RSTART + 6, RLENGTH - 6)
      faces[++depth] = face
    } else if (tag ~ /^\/font/ && depth > 0) {
      depth--
    }
    gsub(/[\r\n\t]/, " ", text)
    gsub(/^ +| +$/, "", text)
    if (depth > 0 && text != "") print faces[depth] "\t" text
  }' "$work/html/ours.html" >"$work/actual-runs"
cat >"$work/expected-runs" <<'EOF'
Irmologion	Бл
Irmologion SimplexTitled	г
Irmologion	осл
Irmologion Acute	ѣ
Irmologion	нъ
Irmologion Breathing	И
Irmologion	миръ
EOF
compare "our RTF opens in LibreOffice with its faces and characters" "$work/expected-runs" "$work/actual-runs"

finish
