#!/usr/bin/env bash
# rubrikon-cli sort: the report on stdout, the bases afterwards in both
# variants, a missing base, and a write that fails part way (a file-size
# limit) leaving the base as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool prlimit
make_work

bases=(udbasen iatbasen sbasen titbasen titbase2 wbasen vbasen fbasen)
fresh() {
  rm -rf "$work/cur"
  mkdir -p "$work/cur"
  local n=0
  for b in "${bases[@]}"; do
    # n+1 duplicates in base number n, so each count shows where it belongs.
    { printf 'Head 1\r\n'; for ((i = 0; i <= n; i++)); do printf 'Dup 2 Acute\r\ndup 2 acute\r\n'; done; } \
      > "$work/cur/$b.txt"
    n=$((n + 1))
  done
  printf 'ROOT\r\nroot\r\n' > "$work/cur/korbasen.txt"
}

report_for() {
  printf 'UPDATING BASES COPMLETE:\n'
  local n=1
  for b in "${bases[@]}"; do
    printf '%s %d records deleted\n' "$work/cur/$b.txt" "$n"
    n=$((n + 2))
  done
}

for variant in plain cached; do
  fresh
  flag=$([[ $variant == cached ]] || echo --no-cache)
  "$cli" sort --base-dir "$work/cur" $flag > "$work/out" || fail "$variant sort exited $?"
  cmp -s "$work/out" <(report_for) || fail "$variant report: $(cat "$work/out")"
  # Both variants keep each kept line as written.
  expect_file "$work/cur/fbasen.txt" 'Head 1\r\nDup 2 Acute\r\n'
  expect_file "$work/cur/korbasen.txt" 'ROOT\r\nroot\r\n'
  [[ $(ls -A "$work/cur" | wc -l) -eq 9 ]] || fail "$variant: files left: $(ls -A "$work/cur")"
done

# --- an empty base comes back as one empty line --------------------------------
fresh
: > "$work/cur/wbasen.txt"
"$cli" sort --base-dir "$work/cur" --no-cache > "$work/out" || fail "sort of an empty base exited $?"
grep -qxF "$work/cur/wbasen.txt 0 records deleted" "$work/out" ||
  fail "empty base not reported with 0: $(cat "$work/out")"
expect_file "$work/cur/wbasen.txt" '\r\n'

# --- a missing base ends the command there -----------------------------------------
for variant in plain cached; do
  fresh
  rm "$work/cur/sbasen.txt"
  flag=$([[ $variant == cached ]] || echo --no-cache)
  "$cli" sort --base-dir "$work/cur" $flag > "$work/out" 2> "$work/err"
  rc=$?
  [[ $rc -eq 1 ]] || fail "$variant missing base exited $rc, want 1"
  if [[ $variant == plain ]]; then
    want="Cannot open file $work/cur/sbasen.txt"
  else
    want="$work/cur/sbasen.txt: File not found"
  fi
  grep -qF "$want" "$work/err" || fail "$variant missing base: $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$variant missing base printed a report"
  # Bases before the failing one are sorted.
  expect_file "$work/cur/iatbasen.txt" 'Head 1\r\nDup 2 Acute\r\n'
  [[ $(wc -l < "$work/cur/titbasen.txt") -eq 9 ]] || fail "$variant: a base after the failure was sorted"
done

# --- a write that fails part way leaves the base whole ----------------------------
for variant in plain cached; do
  fresh
  for ((i = 0; i < 3000; i++)); do printf 'Word%d 1 Acute\r\nWORD%d 1 ACUTE\r\n' $i $i; done > "$work/cur/udbasen.txt"
  cp "$work/cur/udbasen.txt" "$work/before"
  flag=$([[ $variant == cached ]] || echo --no-cache)
  # An ignored SIGXFSZ stays ignored across exec: writes past the limit fail
  # with EFBIG instead of killing the program.
  (trap '' XFSZ; exec prlimit --fsize=16384 "$cli" sort --base-dir "$work/cur" $flag) > "$work/out" 2> "$work/err"
  rc=$?
  [[ $rc -eq 1 ]] || fail "$variant under the size limit exited $rc, want 1 ($(cat "$work/err"))"
  grep -qF "$work/cur/udbasen." "$work/err" || fail "$variant under the size limit: $(cat "$work/err")"
  cmp -s "$work/cur/udbasen.txt" "$work/before" || fail "$variant under the size limit changed the base"
  [[ $(ls -A "$work/cur" | wc -l) -eq 9 ]] || fail "$variant under the size limit left: $(ls -A "$work/cur")"
done

"$cli" sort extra --base-dir "$work/cur" 2> /dev/null
[[ $? -eq 2 ]] || fail "sort with an argument accepted"

finish
