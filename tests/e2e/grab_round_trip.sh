#!/usr/bin/env bash
# The round trip through the command line: grab the large hand-accented
# document into an empty database, convert Cathisma 1 typed in modern letters
# with it, and count the untitled words of the corpus table that come out
# exactly right, bytes and faces (face names compared without regard to case:
# the grabber stores its accent types in lower case).
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_corpus psalter-gospels.rtf cathisma1-civil.txt cathisma1-expected.tsv
"$cli" convert --help > /dev/null 2>&1 || skip "this rubrikon-cli has no convert command"

# Measured when this test was written; the same figure as the core's round trip.
measured=1052
margin=5

make_work
db="$work/db"
mkdir "$db"
for base in udbasen iatbasen fbasen vbasen wbasen sbasen titbasen titbase2 korbasen sufbasen; do
  : > "$db/$base.txt"
done

"$cli" grab "$corpus/psalter-gospels.rtf" --add --base-dir "$db" > /dev/null 2> "$work/err" ||
  { echo "FAIL: grab --add exited $?: $(cat "$work/err")"; exit 1; }
"$cli" convert "$corpus/cathisma1-civil.txt" "$work/out.rtf" --base-dir "$db" > /dev/null 2> "$work/err" ||
  { echo "FAIL: convert exited $?: $(cat "$work/err")"; exit 1; }
"$cli" dump "$work/out.rtf" > "$work/dump" || { echo "FAIL: dump exited $?"; exit 1; }

# Words of the converted text are runs of letters (the hard sign included),
# taken in order and set beside the table's rows in order.
result=$(mawk -F'\t' '
  function letter(h,   d, b) {
    d = "0123456789ABCDEF"; h = toupper(h)
    b = (index(d, substr(h, 1, 1)) - 1) * 16 + index(d, substr(h, 2, 1)) - 1
    return b >= 192 || b == 168 || b == 184 || (b >= 65 && b <= 90) || (b >= 97 && b <= 122)
  }
  FNR == NR {
    if (FNR > 1 && NF >= 10) {
      ++rows; bytes[rows] = toupper($7); faces[rows] = toupper($8); titled[rows] = ($9 != "")
    }
    next
  }
  {
    if (letter($2)) {
      if (!inword) { ++words; wb[words] = ""; wf[words] = ""; inword = 1 }
      else { wb[words] = wb[words] " "; wf[words] = wf[words] "|" }
      wb[words] = wb[words] toupper($2); wf[words] = wf[words] toupper($3)
    } else inword = 0
  }
  END {
    if (words != rows) { print "out of step: " words " words, " rows " rows"; exit }
    for (i = 1; i <= rows; i++) {
      if (titled[i]) continue
      ++untitled
      right += (wb[i] == bytes[i] && wf[i] == faces[i])
    }
    print right + 0, untitled + 0
  }' <(tr -d '\r' < "$corpus/cathisma1-expected.tsv") "$work/dump")

read -r right untitled <<< "$result"
if ! [[ "$right" =~ ^[0-9]+$ && "$untitled" =~ ^[0-9]+$ ]]; then
  echo "FAIL: $result"
  exit 1
fi
echo "round trip (command line): $right of $untitled untitled words exactly right"
if (( right < measured - margin )); then
  echo "FAIL: fewer than the $measured measured (margin $margin)"
  exit 1
fi
echo "PASS"
