#!/usr/bin/env bash
# grab --add is all or nothing with the duplicate removal after it: on a disk
# with room for the new lines but not for the sorted copy of the accent base,
# it fails with exit 1 naming the file, and both bases are as they were, so a
# second try does not add the lines again. Run on a small tmpfs in a mount
# namespace of its own (skipped where that cannot be made).
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool unshare
make_work

to_cp() { printf '%s' "$1" | to_cp1251; }
# вода́ and вѣ́ра, hand-accented: one accent line and one iat line each.
printf '{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Irmologion;}{\\f1\\fnil\\fcharset204 Irmologion Acute;}}\\f0 %s\\f1 %s\\f0 %s %s\\f1 %s\\f0 %s\\par}\n' \
  "$(to_cp вод)" "$(to_cp а)" "" "$(to_cp в)" "$(to_cp э)" "$(to_cp ра)" > "$work/doc.rtf"

mkdir -p "$work/mnt/fs"
unshare -m --propagation private bash -c '
  set -u
  cli=$1 doc=$2 mnt=$3
  mount -t tmpfs -o size=512k tmpfs "$mnt" || exit 77
  mkdir "$mnt/db"
  for b in fbasen vbasen wbasen sbasen titbasen titbase2; do : > "$mnt/db/$b.txt"; done
  # 75 KB of accent lines, a hundred of them twice: the sort needs room for
  # its copy of them.
  awk "BEGIN { for (i = 0; i < 5000; i++) printf \"w%d 1 Acute\\r\\n\", i % 4900 }" > "$mnt/db/udbasen.txt"
  printf "w 1\r\n" > "$mnt/db/iatbasen.txt"
  # Fill the disk, then free 16 KB: room for the new lines, none for the copy.
  head -c 2000000 /dev/zero > "$mnt/filler" 2> /dev/null
  truncate -s -16K "$mnt/filler"
  sum() { cat "$mnt/db/udbasen.txt" "$mnt/db/iatbasen.txt" | sha256sum; }
  before=$(sum)
  for try in 1 2; do
    "$cli" grab "$doc" --add --base-dir "$mnt/db" > /dev/null 2> "$mnt/../err$try"
    echo "try $try exit $?"
    [[ $(sum) == "$before" ]] && echo "try $try kept" || echo "try $try changed"
  done
  left=$(find "$mnt" -name ".rubrikon-*" -o -name "*.bak" -o -name "*.new"); [[ -z $left ]] && echo "clean" || echo "left $left"
  # With room again, the same command adds the lines once and sorts.
  rm "$mnt/filler"
  "$cli" grab "$doc" --add --base-dir "$mnt/db" > /dev/null 2> "$mnt/../err3"; echo "roomy exit $?"
  tr -d "\r" < "$mnt/db/udbasen.txt" | sort | uniq -d | wc -l
' - "$cli" "$work/doc.rtf" "$work/mnt/fs" > "$work/out" 2>&1
rc=$?
[[ $rc -eq 77 ]] && skip "no private tmpfs here: $(cat "$work/out")"
for try in 1 2; do
  grep -qx "try $try exit 1" "$work/out" || fail "try $try: $(cat "$work/out")"
  grep -qx "try $try kept" "$work/out" || fail "try $try changed a base: $(cat "$work/mnt/err$try")"
  grep -qF "Disk full (nothing was added)" "$work/mnt/err$try" || fail "try $try says: $(cat "$work/mnt/err$try")"
done
grep -qx clean "$work/out" || fail "left behind: $(grep left "$work/out")"
grep -qx "roomy exit 0" "$work/out" || fail "with room again: $(cat "$work/mnt/err3")"
[[ $(tail -n 1 "$work/out") -eq 0 ]] || fail "after the sort: $(tail -n 1 "$work/out") lines stand twice"

finish
