#!/usr/bin/env bash
# rubrikon-cli convert IN... --out-dir DIR --jobs N with the test database:
# every document saved as DIR/NAME.rtf with its own NAME.prom.txt and
# NAME.prom2.txt, each byte for byte what convert IN OUT gives for it alone
# (its lists as prom.txt and prom2.txt), for one job and for several; the
# database's own lists untouched; a document that cannot be read failing
# alone; the wrong calls refused.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

db="$work/db"
cp -r "$RUBRIKON_SOURCE_DIR/tests/data/base" "$db"
docs=()
# Documents of different lengths cut from the sample, one of them empty.
sample="$RUBRIKON_SOURCE_DIR/data/sample/sample.txt"
for n in 1 2 3 4 5 6; do
  head -n $((n * 3)) "$sample" | tail -n $((n + 1)) > "$work/doc$n.txt"
  docs+=("$work/doc$n.txt")
done
: > "$work/empty.txt"
docs+=("$work/empty.txt")

mkdir "$work/alone"
for d in "${docs[@]}"; do
  name=$(basename "$d" .txt)
  "$cli" convert "$d" "$work/alone/$name.rtf" --base-dir "$db" > /dev/null 2> "$work/stderr" ||
    fail "convert $name alone exited $?: $(cat "$work/stderr")"
  cp "$db/prom.txt" "$work/alone/$name.prom.txt"
  cp "$db/prom2.txt" "$work/alone/$name.prom2.txt"
done
printf 'kept\r\n' > "$db/prom.txt"
printf 'kept\r\n' > "$db/prom2.txt"

for jobs in 1 3 16; do
  out="$work/out$jobs"
  mkdir "$out"
  "$cli" convert "${docs[@]}" --out-dir "$out" --jobs "$jobs" --base-dir "$db" > "$work/summary" 2> "$work/stderr" ||
    fail "--jobs $jobs exited $?: $(cat "$work/stderr")"
  grep -qx "${#docs[@]} of ${#docs[@]} documents converted" "$work/summary" || fail "--jobs $jobs summary: $(cat "$work/summary")"
  for d in "${docs[@]}"; do
    name=$(basename "$d" .txt)
    for f in "$name.rtf" "$name.prom.txt" "$name.prom2.txt"; do
      cmp -s "$work/alone/$f" "$out/$f" || fail "--jobs $jobs: $f differs from converting $name alone"
    done
  done
  [[ $(ls "$out" | wc -l) -eq $((3 * ${#docs[@]})) ]] || fail "--jobs $jobs left other files: $(ls "$out")"
  [[ $(cat "$db/prom.txt" "$db/prom2.txt") == $'kept\r\nkept\r' ]] || fail "--jobs $jobs changed the database's lists"
done

# One document that cannot be read: the others are converted, the exit code is 1.
mkdir "$work/partly"
status=0
"$cli" convert "$work/doc1.txt" "$work/missing.txt" "$work/doc2.txt" --out-dir "$work/partly" --jobs 2 \
  --base-dir "$db" > "$work/summary" 2> "$work/stderr" || status=$?
[[ $status -eq 1 ]] || fail "a missing document: exit $status, expected 1"
grep -q "missing.txt" "$work/stderr" || fail "the missing document is not named: $(cat "$work/stderr")"
grep -qx "2 of 3 documents converted" "$work/summary" || fail "partly: $(cat "$work/summary")"
cmp -s "$work/alone/doc2.rtf" "$work/partly/doc2.rtf" || fail "partly: doc2.rtf differs"

# Wrong calls.
refused() {
  local status=0
  "$cli" convert "$@" --base-dir "$db" > /dev/null 2> "$work/stderr" || status=$?
  [[ $status -eq 2 ]] || fail "convert $*: exit $status, expected the usage error 2 ($(cat "$work/stderr"))"
}
mkdir "$work/twice"
refused "$work/doc1.txt" "$work/twice/doc1.txt" --out-dir "$work/twice"
refused "$work/doc1.txt" "$work/doc1.txt" --out-dir "$work/twice"
refused "$work/doc1.txt" --out-dir "$work/twice" --jobs 0
refused "$work/doc1.txt" "$work/x.rtf" --jobs 2
refused "$work/doc1.txt" --out-dir "$work/twice" --review "$work/r.tsv"
finish
