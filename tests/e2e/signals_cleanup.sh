#!/usr/bin/env bash
# A writer ended by a signal leaves no scratch copy of a base behind: the
# plain sort (sort --no-cache) copies each base to NAME.bak and NAME.new, and
# SIGTERM or SIGHUP during it must remove both; a copy that a kill no
# handler sees (SIGKILL) left is removed by the next writer of the database.
# The bases stay whole either way.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

db="$work/db"
mkdir -p "$db"
for b in fbasen vbasen wbasen sbasen titbasen titbase2 iatbasen; do : > "$db/$b.txt"; done
# Enough lines that the sort runs long enough to be interrupted.
awk 'BEGIN { for (i = 0; i < 600000; i++) printf "w%d 1 Acute\r\n", i % 400000 }' > "$work/udbasen.txt"

leftovers() { find "$db" \( -name '*.bak' -o -name '*.new' -o -name '.rubrikon-*' \) -printf '%f '; }

# SIGINT is not tried: a shell without job control starts its background
# commands with SIGINT ignored, and an ignored signal stays ignored.
for sig in TERM HUP; do
  caught=0
  for delay in 0.2 0.1 0.05 0.3 0.02; do
    cp "$work/udbasen.txt" "$db/udbasen.txt"
    "$cli" sort --no-cache --base-dir "$db" > /dev/null 2>&1 &
    pid=$!
    # Wait for the copy to appear, then signal while the sort works on it.
    for _ in $(seq 1 200); do [[ -e $db/udbasen.bak ]] && break; sleep 0.01; done
    sleep "$delay"
    kill -s "$sig" "$pid" 2> /dev/null
    wait "$pid"
    rc=$?
    [[ $rc -ge 128 ]] || continue  # the sort was done before the signal came
    caught=1
    left=$(leftovers)
    [[ -z $left ]] || { fail "SIG$sig during sort --no-cache left: $left (delay $delay rc $rc)"; ls -la --time-style=full-iso "$db"; date +%T.%N; }
    # Whole: the base is the old one or the sorted one, never cut.
    lines=$(wc -l < "$db/udbasen.txt")
    [[ $lines -eq 600000 || $lines -eq 400000 ]] || fail "SIG$sig: udbasen.txt has $lines lines"
    break
  done
  [[ $caught -eq 1 ]] || echo "note: SIG$sig never came before the sort ended"
done

# A kill no handler sees: the next writer removes what it left.
cp "$work/udbasen.txt" "$db/udbasen.txt"
printf 'x\r\n' > "$db/udbasen.bak"
printf 'x\r\n' > "$db/iatbasen.new"
printf 'x\r\n' > "$db/udbasen.txt.bak"  # not a copy of the sort's naming: kept
"$cli" grab /dev/null --add --base-dir "$db" > /dev/null 2>&1 || true
printf 'a\r\n' > "$work/doc.txt"
"$cli" grab "$work/doc.txt" --add --base-dir "$db" > /dev/null 2> "$work/err" || fail "grab --add: $(cat "$work/err")"
[[ ! -e $db/udbasen.bak && ! -e $db/iatbasen.new ]] || fail "the next writer left the copies of a killed sort: $(leftovers)"
[[ -e $db/udbasen.txt.bak ]] || fail "the next writer removed udbasen.txt.bak, which no sort makes"

finish
