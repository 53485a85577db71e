#!/usr/bin/env bash
# rubrikon-cli copy and convert with their writes made to fail: the output
# folder missing, a directory where the output or prom.txt goes, a plain file
# where the folder should be, a file-size limit (prlimit --fsize, SIGXFSZ
# ignored so the write fails instead of killing the program), and a full
# 64 KB tmpfs (in a mount namespace of its own; skipped where that cannot be
# made). Each must end with exit status 1 and a message naming the file,
# never with a crash, and leave the input document, an older output document
# and the bases exactly as they were.
set -uo pipefail

cli=${RUBRIKON_CLI:?RUBRIKON_CLI is not set}
command -v prlimit > /dev/null || { echo "SKIP: prlimit not found"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A document of some 20 KB, so that no write fits in what a full disk has left.
doc="$work/in.txt"
for i in $(seq 1 400); do printf 'Блажен муж, иже не иде на совет %d.\n' "$i"; done > "$doc"
doc_sum=$(sha256sum < "$doc")

bases_sum() { (cd "$1" && cat fbasen.txt vbasen.txt wbasen.txt sbasen.txt titbasen.txt titbase2.txt iatbasen.txt udbasen.txt) | sha256sum; }

fresh_db() {
  rm -rf "$1"
  mkdir -p "$1"
  local b
  for b in fbasen vbasen wbasen sbasen titbasen titbase2 iatbasen; do : > "$1/$b.txt"; done
  printf 'blazhen 1 Acute\r\n' > "$1/udbasen.txt"
}

# expect_failure LABEL FILE -- COMMAND...: exit 1, FILE named on stderr.
expect_failure() {
  local label=$1 file=$2
  shift 3
  "$@" > "$work/stdout" 2> "$work/stderr"
  local rc=$?
  if [[ $rc -ge 128 ]]; then
    fail "$label: killed by signal $((rc - 128))"
  elif [[ $rc -ne 1 ]]; then
    fail "$label: exit $rc, want 1 ($(cat "$work/stderr"))"
  fi
  grep -qF "$file" "$work/stderr" || fail "$label: the message does not name $file: $(cat "$work/stderr")"
  [[ $(sha256sum < "$doc") == "$doc_sum" ]] || fail "$label: the input document changed"
}

# unchanged LABEL FILE SUM
unchanged() {
  [[ -f $2 && $(sha256sum < "$2") == "$3" ]] || fail "$1: $2 was changed or lost"
}

no_temporaries() {
  local left
  left=$(find "$2" -name '.rubrikon-*' 2> /dev/null)
  [[ -z $left ]] || fail "$1: left behind: $left"
}

# --- copy ---------------------------------------------------------------------
for ext in rtf txt; do
  out="$work/out/doc.$ext"
  rm -rf "$work/out"
  expect_failure "copy .$ext, missing folder" "$out" -- "$cli" copy "$doc" "$out"
  [[ -e $work/out ]] && fail "copy .$ext, missing folder: the folder was made"

  mkdir -p "$out"
  expect_failure "copy .$ext, directory in the way" "$out" -- "$cli" copy "$doc" "$out"
  [[ -d $out ]] || fail "copy .$ext, directory in the way: the directory is gone"

  rm -rf "$work/out"
  printf 'not a folder' > "$work/out"
  expect_failure "copy .$ext, file in the way" "$out" -- "$cli" copy "$doc" "$out"
  [[ $(cat "$work/out") == "not a folder" ]] || fail "copy .$ext, file in the way: the file changed"

  rm -rf "$work/out"
  mkdir -p "$work/out"
  printf '{\\rtf1 saved before}' > "$out"
  old=$(sha256sum < "$out")
  expect_failure "copy .$ext, size limit" "$out" -- \
    bash -c 'trap "" XFSZ; exec prlimit --fsize=4096 "$@"' - "$cli" copy "$doc" "$out"
  unchanged "copy .$ext, size limit" "$out" "$old"
  no_temporaries "copy .$ext, size limit" "$work/out"
done

# --- convert --------------------------------------------------------------------
db="$work/db"
out="$work/converted.rtf"

fresh_db "$db"
rm -rf "$db"
expect_failure "convert, missing database folder" "$db/" -- "$cli" convert "$doc" "$out" --base-dir "$db"
[[ -e $out ]] && fail "convert, missing database folder: an output document was written"

printf 'not a folder' > "$db"
expect_failure "convert, file in place of the database folder" "$db/" -- \
  "$cli" convert "$doc" "$out" --base-dir "$db"
rm -f "$db"

for list in prom.txt prom2.txt; do
  fresh_db "$db"
  mkdir "$db/$list"
  base_sum=$(bases_sum "$db")
  expect_failure "convert, directory in place of $list" "$db/$list" -- \
    "$cli" convert "$doc" "$out" --base-dir "$db"
  [[ $(bases_sum "$db") == "$base_sum" ]] || fail "convert, $list: a base changed"
  [[ -e $out ]] && fail "convert, directory in place of $list: an output document was written"
done

fresh_db "$db"
ud_sum=$(sha256sum < "$db/udbasen.txt")
printf '{\\rtf1 converted before}' > "$out"
old=$(sha256sum < "$out")
expect_failure "convert, size limit" "$work/" -- \
  bash -c 'trap "" XFSZ; exec prlimit --fsize=2048 "$@"' - "$cli" convert "$doc" "$out" --base-dir "$db"
unchanged "convert, size limit" "$out" "$old"
unchanged "convert, size limit" "$db/udbasen.txt" "$ud_sum"
no_temporaries "convert, size limit" "$work"

# --- a full disk ------------------------------------------------------------------
# The database and the output on a 64 KB tmpfs that is then filled up.
full_disk() {
  unshare -m --propagation private bash -c '
    set -u
    cli=$1 doc=$2 mnt=$3
    mount -t tmpfs -o size=64k tmpfs "$mnt" || exit 77
    mkdir "$mnt/db"
    for b in fbasen vbasen wbasen sbasen titbasen titbase2 iatbasen; do : > "$mnt/db/$b.txt"; done
    printf "blazhen 1 Acute\r\n" > "$mnt/db/udbasen.txt"
    printf "{\\\\rtf1 saved before}" > "$mnt/old.rtf"
    head -c 1000000 /dev/zero > "$mnt/filler" 2> /dev/null
    before=$(cat "$mnt/old.rtf" "$mnt/db/udbasen.txt" | sha256sum)
    "$cli" copy "$doc" "$mnt/old.rtf" 2> "$mnt/../copy.err"; echo "copy $?"
    "$cli" convert "$doc" "$mnt/old.rtf" --base-dir "$mnt/db" 2> "$mnt/../convert.err"; echo "convert $?"
    after=$(cat "$mnt/old.rtf" "$mnt/db/udbasen.txt" | sha256sum)
    [[ $before == "$after" ]] && echo "kept" || echo "changed"
    left=$(find "$mnt" -name ".rubrikon-*"); [[ -z $left ]] && echo "clean" || echo "left $left"
  ' - "$cli" "$doc" "$work/mnt/fs" > "$work/full" 2>&1
}
mkdir -p "$work/mnt/fs"
if full_disk; then
  grep -qx 'copy 1' "$work/full" || fail "copy on a full disk: $(cat "$work/full")"
  grep -qx 'convert 1' "$work/full" || fail "convert on a full disk: $(cat "$work/full")"
  grep -qx 'kept' "$work/full" || fail "on a full disk a document or base changed"
  grep -qx 'clean' "$work/full" || fail "on a full disk: $(grep left "$work/full")"
  grep -q 'Disk full' "$work/mnt/copy.err" || fail "copy on a full disk says: $(cat "$work/mnt/copy.err")"
  grep -qF "$work/mnt/fs/" "$work/mnt/convert.err" || fail "convert on a full disk says: $(cat "$work/mnt/convert.err")"
else
  echo "SKIP (full disk): no private 64 KB tmpfs here: $(cat "$work/full")"
fi

[[ $failures -eq 0 ]] && echo "PASS" || exit 1
