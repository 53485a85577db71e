#!/usr/bin/env bash
# The manual page of rubrikon-cli, read as man shows it: every command and
# every option is a paragraph of its own holding exactly what --help says of
# it (no option run into another, no sentence split between paragraphs, no
# character lost to "??"), and the page the build installs is this one.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool man "install the Debian package man-db"
require_tool col "install the Debian package bsdextrautils"
make_work

"$cli" --man-page > "$work/rubrikon-cli.1" || fail "rubrikon-cli --man-page failed"
installed=${RUBRIKON_BUILD_DIR:-}/install-files/rubrikon-cli.1.gz
if [[ -f $installed ]]; then
  zcat "$installed" | cmp -s - "$work/rubrikon-cli.1" || fail "$installed is not the page rubrikon-cli --man-page writes"
fi

LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/rubrikon-cli.1" 2> "$work/warnings" | col -bx > "$work/shown"
[[ -s $work/shown ]] || fail "man showed nothing"
[[ -s $work/warnings ]] && fail "man warned: $(head -5 "$work/warnings")"
grep -nF '??' "$work/shown" && fail "the page shows '??' where --help has a character"

# The paragraphs as shown, one a line, their blanks squeezed, a dash of the
# typesetter's read as the minus it stands for; a section's heading is a
# paragraph of its own.
sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g; /^[A-Z][A-Z ]*$/{p;s/.*//}' "$work/shown" |
  awk 'BEGIN { RS = "" } { gsub(/[ \t\n]+/, " "); sub(/^ /, ""); sub(/ $/, ""); print }' > "$work/paragraphs"

# What --help says, one paragraph a line: each command's usage with its
# summary, each option's name with its text, each variable with its text.
# The terminal cannot show a combining mark: the page writes the acute after
# its letter as ´ and the titla as ~.
"$cli" --help | sed 's/\xcc\x81/\xc2\xb4/g; s/\xd2\x83/~/g' | awk '
  function flush() { if (p != "") { gsub(/ +/, " ", p); print p }; p = "" }
  /^Commands:/ { inside = 1; next }
  /^Environment:/ { flush(); inside = 2; next }
  /^$/ { flush(); inside = inside == 2 ? 0 : (inside == 1 ? 0 : inside); next }
  inside == 1 && /^  [^ ]/ { flush(); p = substr($0, 3); next }
  inside == 1 && /^      -/ {
    flush(); line = substr($0, 7); at = index(line, "  ")
    p = at ? substr(line, 1, at - 1) " " substr(line, at) : line; next
  }
  inside == 2 && /^  [^ ]/ { flush(); p = substr($0, 3); next }
  inside { sub(/^ +/, ""); p = p " " $0 }
  END { flush() }
' > "$work/expected"

[[ $(wc -l < "$work/expected") -ge 40 ]] || fail "only $(wc -l < "$work/expected") paragraphs read from --help"
missing=0
while IFS= read -r paragraph; do
  if ! grep -qxF -- "$paragraph" "$work/paragraphs"; then
    ((missing++ < 5)) && echo "not a paragraph of its own on the page: $paragraph"
  fi
done < "$work/expected"
((missing == 0)) || fail "$missing of $(wc -l < "$work/expected") paragraphs of --help are not paragraphs of the page"
grep -qF 'convert IN OUT' "$work/rubrikon-cli.1" || fail "the page lacks the convert command"
finish
