#!/usr/bin/env bash
# rubrikon-cli link between two scratch database folders: the report on
# stdout, the bases afterwards in both variants, and the failures.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

# fresh: the current folder "cur" and the folder "other" to link from.
fresh() {
  rm -rf "$work/cur" "$work/other"
  mkdir -p "$work/cur" "$work/other"
  for b in udbasen iatbasen fbasen sbasen titbasen titbase2 vbasen wbasen; do
    printf 'old 1\r\n' > "$work/cur/$b.txt"
  done
  # \xc1\xee\xe3 is "Бог" in code page 1251, \xe1\xee\xe3 "бог".
  printf '\xc1\xee\xe3 1 Acute\r\nAz 2 grave\r\n' > "$work/cur/udbasen.txt"
  printf '\xe1\xee\xe3 1 acute\r\nnew 3 Acute\r\nnew 3 Acute\r\nAz 2 grave\r\n' > "$work/other/udbasen.txt"
  printf 'i 1\r\nOLD 1\r\n' > "$work/other/iatbasen.txt"
  printf 'ROOT\r\n' > "$work/other/korbasen.txt"
}

# --- plain: letter case counts -------------------------------------------------
fresh
out=$("$cli" link "$work/other" --base-dir "$work/cur" --no-cache) || fail "plain link exited $?"
want=$'LINK STATISTICS: \niatbasen.txt  linked 2 records\nudbasen.txt  linked 2 records'
[[ "$out" == "$want" ]] || fail "plain report: $out"
expect_file "$work/cur/udbasen.txt" '\xc1\xee\xe3 1 Acute\r\nAz 2 grave\r\n\xe1\xee\xe3 1 acute\r\nnew 3 Acute\r\n'
expect_file "$work/cur/iatbasen.txt" 'old 1\r\ni 1\r\nOLD 1\r\n'
expect_file "$work/cur/fbasen.txt" 'old 1\r\n'
[[ ! -e "$work/cur/korbasen.txt" ]] || fail "the root base was linked"
[[ $(ls -A "$work/cur" | wc -l) -eq 8 ]] || fail "files left beside the bases: $(ls -A "$work/cur")"

# --- cached: case ignored, every line as written -----------------------------
fresh
out=$("$cli" link "$work/other" --base-dir "$work/cur") || fail "cached link exited $?"
want=$'LINK STATISTICS: \niatbasen.txt  linked 1 records\nudbasen.txt  linked 1 records'
[[ "$out" == "$want" ]] || fail "cached report: $out"
expect_file "$work/cur/udbasen.txt" '\xc1\xee\xe3 1 Acute\r\nAz 2 grave\r\nnew 3 Acute\r\n'
expect_file "$work/cur/iatbasen.txt" 'old 1\r\ni 1\r\n'

# --- the current directory is the default database directory --------------------
fresh
out=$(cd "$work/cur" && "$cli" link ../other --no-cache) || fail "link without --base-dir exited $?"
[[ "$out" == $'LINK STATISTICS: \niatbasen.txt  linked 2 records\nudbasen.txt  linked 2 records' ]] ||
  fail "link without --base-dir: $out"

# --- nothing to link ----------------------------------------------------------------
fresh
mkdir "$work/empty"
out=$("$cli" link "$work/empty" --base-dir "$work/cur") || fail "empty source exited $?"
[[ "$out" == $'LINK STATISTICS: \nNothing linked' ]] || fail "empty source: $out"
expect_file "$work/cur/udbasen.txt" '\xc1\xee\xe3 1 Acute\r\nAz 2 grave\r\n'

# --- failures ---------------------------------------------------------------------------
for flag in --no-cache ""; do
  fresh
  rm "$work/cur/udbasen.txt"
  "$cli" link "$work/other" --base-dir "$work/cur" $flag > "$work/out" 2> "$work/err"
  rc=$?
  [[ $rc -eq 1 ]] || fail "missing base ($flag) exited $rc, want 1"
  grep -qF "$work/cur/udbasen.txt: File not found" "$work/err" || fail "missing base ($flag): $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "missing base ($flag) printed a report: $(cat "$work/out")"
  # iatbasen.txt comes first in the order and keeps its new lines.
  grep -q '^i 1' "$work/cur/iatbasen.txt" || fail "missing base ($flag): earlier base not linked"
done

"$cli" link "$work/nowhere" --base-dir "$work/cur" 2> "$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "missing SOURCE_DIR exited $rc, want 1"
grep -q "File not found" "$work/err" || fail "missing SOURCE_DIR: $(cat "$work/err")"

"$cli" link --base-dir "$work/cur" 2> /dev/null
[[ $? -eq 2 ]] || fail "link without SOURCE_DIR accepted"
"$cli" link "$work/other" --bogus 2> /dev/null
[[ $? -eq 2 ]] || fail "unknown option accepted"

finish
