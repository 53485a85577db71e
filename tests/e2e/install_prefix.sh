#!/usr/bin/env bash
# cmake --install into a temporary prefix: every file where it belongs, and the
# installed programs, started from an empty directory with a fresh home, make
# the user's database from the installed one and work in it.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
build=${RUBRIKON_BUILD_DIR:?RUBRIKON_BUILD_DIR is not set}
cmake=${RUBRIKON_CMAKE:-cmake}
make_work

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { echo "FAIL: cmake --install exited $?: $(cat "$work/install.log")"; exit 1; }

# --- the files --------------------------------------------------------------
has_app=no
[[ -x $build/app/rubrikon ]] && has_app=yes
{
  echo bin/rubrikon-cli
  for f in "$src"/data/base/*; do echo "share/rubrikon/base/$(basename "$f")"; done
  echo share/doc/rubrikon/copyright
  echo share/doc/rubrikon/Ponomar-OFL.txt
  echo share/fonts/truetype/rubrikon/Ponomar.ttf
  echo share/doc/rubrikon/changelog.gz
  echo share/man/man1/rubrikon-cli.1.gz
  if [[ $has_app == yes ]]; then
    echo bin/rubrikon
    echo share/man/man1/rubrikon.1.gz
    echo share/applications/org.rubrikon.Rubrikon.desktop
    echo share/metainfo/org.rubrikon.Rubrikon.metainfo.xml
    echo share/icons/hicolor/scalable/apps/rubrikon.svg
    for s in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${s}x${s}/apps/rubrikon.png"; done
  fi
} | LC_ALL=C sort > "$work/want-files"
(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort) > "$work/got-files"
diff "$work/want-files" "$work/got-files" > "$work/files.diff" || fail "installed files (< missing, > unexpected):"$'\n'"$(cat "$work/files.diff")"

cmp -s "$src/data/fonts/Ponomar.ttf" "$prefix/share/fonts/truetype/rubrikon/Ponomar.ttf" ||
  fail "share/fonts/truetype/rubrikon/Ponomar.ttf differs from data/fonts"
for f in "$src"/data/base/*; do
  cmp -s "$f" "$prefix/share/rubrikon/base/$(basename "$f")" || fail "share/rubrikon/base/$(basename "$f") differs from data/base"
done
# Each PNG is the size its folder names.
if [[ $has_app == yes ]]; then
  for s in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${s}x${s}/apps/rubrikon.png"
    [[ -f $png ]] || continue
    # Width and height: big-endian words at bytes 16 and 20 of the IHDR.
    size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
    [[ $size == "${s}x${s}" ]] || fail "the ${s}x${s} icon is $size"
  done
  if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$prefix/share/applications/org.rubrikon.Rubrikon.desktop" > "$work/desktop.log" 2>&1 ||
      fail "desktop-file-validate: $(cat "$work/desktop.log")"
  fi
  if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/org.rubrikon.Rubrikon.metainfo.xml" > "$work/appstream.log" 2>&1 ||
      fail "appstreamcli validate: $(cat "$work/appstream.log")"
  fi
fi
# The manual page is rubrikon-cli's own help.
zcat "$prefix/share/man/man1/rubrikon-cli.1.gz" > "$work/man" 2> /dev/null || fail "rubrikon-cli.1.gz is not gzip"
grep -q 'convert IN OUT' "$work/man" || fail "the manual page lacks the convert command"
grep -qF "$("$prefix/bin/rubrikon-cli" --version)" "$work/man" || fail "the manual page does not carry the version"

# --- the installed rubrikon-cli -----------------------------------------------
cli="$prefix/bin/rubrikon-cli"
[[ $("$cli" --version) =~ ^rubrikon-cli\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version says: $("$cli" --version)"
"$cli" --help > "$work/help"
grep -q 'XDG_DATA_HOME/rubrikon/base' "$work/help" || fail "--help does not say where the database is"

mkdir -p "$work/empty" "$work/home"
user_db="$work/home/.local/share/rubrikon/base"
cp "$src/data/sample/sample.txt" "$work/sample.txt"
# What the shipped database makes of the sample, converted in a copy of it.
cp -r "$src/data/base" "$work/ref-db"
"$cli" convert "$work/sample.txt" "$work/ref.rtf" --base-dir "$work/ref-db" > /dev/null 2>&1 || fail "reference conversion exited $?"

run_cli() { (cd "$work/empty" && env -u XDG_DATA_HOME HOME="$work/home" "$cli" "$@"); }
run_cli convert "$work/sample.txt" "$work/out.rtf" > "$work/summary" 2> "$work/err" || fail "convert from an empty directory exited $?: $(cat "$work/err")"
grep -qF "made the database $user_db as a copy of $prefix/share/rubrikon/base" "$work/err" ||
  fail "the first start does not say it made the database: $(cat "$work/err")"
for f in "$src"/data/base/*; do
  cmp -s "$f" "$user_db/$(basename "$f")" || fail "the user's $(basename "$f") is not the installed one"
done
cmp -s "$work/out.rtf" "$work/ref.rtf" || fail "the conversion in the user's database differs from one in the shipped database"
# It asks about exactly what the shipped database does not know.
cmp -s "$user_db/prom.txt" "$work/ref-db/prom.txt" || fail "prom.txt differs from the shipped database's"
[[ -z $(ls -A "$work/empty") ]] || fail "the start directory got files: $(ls -A "$work/empty")"

# The second start uses that database as it is, changed or not.
printf 'x 1 Acute\r\n' >> "$user_db/udbasen.txt"
before=$(sha256sum < "$user_db/udbasen.txt")
run_cli convert "$work/sample.txt" "$work/out2.rtf" > /dev/null 2> "$work/err2" || fail "second convert exited $?"
[[ -s $work/err2 ]] && fail "the second start said: $(cat "$work/err2")"
[[ $(sha256sum < "$user_db/udbasen.txt") == "$before" ]] || fail "the user's database was replaced"

# A start directory with bases still wins.
mkdir "$work/own"
cp "$src"/data/base/* "$work/own/"
(cd "$work/own" && env -u XDG_DATA_HOME HOME="$work/home" "$cli" convert "$work/sample.txt" "$work/own.rtf" > /dev/null 2>&1) ||
  fail "convert in a directory with bases exited $?"
[[ -f $work/own/prom.txt ]] || fail "the start directory with bases was not used"

# --- the installed program ------------------------------------------------------
if [[ $has_app == yes ]]; then
  mkdir -p "$work/home2"
  (cd "$work/empty" && exec env -u XDG_DATA_HOME HOME="$work/home2" QT_QPA_PLATFORM=offscreen \
     "$prefix/bin/rubrikon" > "$work/app.log" 2>&1) &
  app=$!
  # It makes the database at start-up; how soon depends on the machine, so
  # wait for it (a minute at most) rather than for a fixed time.
  for _ in $(seq 1 600); do
    [[ -f $work/home2/.local/share/rubrikon/base/udbasen.txt ]] && break
    kill -0 "$app" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2> /dev/null; then
    kill -TERM "$app"
    wait "$app"
    rc=$?
    [[ $rc -eq 143 ]] || fail "the program ended with $rc on SIGTERM: $(cat "$work/app.log")"
  else
    wait "$app"
    fail "the installed program ended by itself with $?: $(cat "$work/app.log")"
  fi
  [[ -f $work/home2/.local/share/rubrikon/base/udbasen.txt ]] || fail "the installed program made no user database"
fi
finish
