#!/usr/bin/env bash
# Every pipeline in the end-to-end scripts and in scripts/ ends in a reader
# that reads its whole input. Under pipefail, a pipe into a quiet grep or into
# head fails whenever the reader exits before cmd has written everything: cmd dies
# of SIGPIPE, and whether it does depends on how the two are scheduled. Such a
# check passes alone and fails under load. Read a file instead, or filter with
# sed -n 1,Np, awk, or grep -c.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}

# A reader that may stop early after a pipe (a | that is not half of ||):
# grep with -q, -l, -L or -m (alone or among other one-letter options, or
# spelt long), and head.
pipe='(^|[^|])\|&?[[:space:]]*'
early="$pipe"'(e|f)?grep([[:space:]]+-[[:alnum:]][[:alnum:]-]*)*[[:space:]]+(-[[:alpha:]]*[qlLm]|--(quiet|silent|max-count|files-with))'
early+="|$pipe"'head\b'

scripts=("$src"/tests/e2e/lib/*.sh)
for f in "$src"/tests/e2e/*.sh; do
  # This script holds the bad forms as samples below.
  [[ $(basename "$f") == "$(basename "${BASH_SOURCE[0]}")" ]] || scripts+=("$f")
done
for f in "$src"/scripts/*; do
  [[ -f $f ]] && scripts+=("$f")
done
[[ ${#scripts[@]} -gt 10 ]] || fail "found only ${#scripts[@]} scripts under $src"

for f in "${scripts[@]}"; do
  # Comment lines are prose, not pipelines.
  hits=$(grep -nE -- "$early" "$f" | grep -vE '^[0-9]+:[[:space:]]*#')
  [[ -z $hits ]] || fail "${f#"$src"/} stops reading a pipe early:"$'\n'"$hits"
done

# The pattern itself: it must catch the forms it names and pass the sound ones.
# The samples write the pipe as ¦, so that no checker of this tree takes them
# for pipelines of this script; each is tried with ¦ turned back into |.
for bad in 'cut -f3 x ¦ grep -qx a' 'cmd ¦ grep -c -q a' 'cmd ¦ grep --quiet a' 'cmd ¦ head -1' 'cmd ¦head' \
           'cmd ¦ grep -l a' 'cmd ¦ grep -m1 a' 'cmd ¦ egrep -q a' 'cmd ¦& grep -q a' '¦ head -1'; do
  bad=${bad//¦/|}
  grep -E -- "$early" <<< "$bad" >/dev/null || fail "the check misses: $bad"
done
for good in 'grep -q a file' 'cmd ¦ grep -c a' 'cmd ¦ grep -vc a' 'cmd ¦ sed -n 1,10p' 'cmd ¦ grep -x -- -q' \
            'cmd ¦ headline' 'a ¦¦ grep -q b file' 'a ¦¦ head -1 file'; do
  good=${good//¦/|}
  grep -E -- "$early" <<< "$good" >/dev/null && fail "the check flags a sound pipeline: $good"
done
finish
