#!/usr/bin/env bash
# rubrikon-cli convert --review: the list of the words to check, each at its
# place in OUT as dump counts it, as it was typed, with a reason from the
# documented set and a score from 0 to 1; --review-share choosing how many;
# and the options' failures.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

db="$work/db"
mkdir "$db"
base() { to_cp1251 | sed 's/$/\r/' > "$db/$1"; }
T="Irmologion SimplexTitled"
for b in fbasen vbasen sbasen wbasen titbasen; do : | base $b.txt; done
printf 'богъ бгъ 2 %s\n' "$T" | base titbase2.txt
printf 'наш 2 Acute\nна 1 none\nи 1 none\nбгъ 2 Acute\n' | base udbasen.txt
: | base iatbasen.txt

doc="$work/doc.txt"
# небесех and вера: no accent line, е without an iat line; Бог: a titla.
printf 'Бог наш на небесех\nи вера.\n' > "$doc"
out="$work/out.rtf"
"$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/review.tsv" > "$work/summary" 2> "$work/err" ||
  fail "convert --review exited $?: $(cat "$work/err")"
grep -qx 'words to check: [0-9]* of 6 (in .*review.tsv)' "$work/summary" || fail "summary: $(cat "$work/summary")"
"$cli" dump "$out" > "$work/dump" || fail "dump exited $?"

# Each line's word lies at its position in OUT: letters from there for
# `length`, none just before or after.
check_list() {  # FILE LABEL
  local file=$1 label=$2 n=0
  [[ $(head -1 "$file") == $'position\tlength\tword\treason\tscore\r' ]] || fail "$label: header $(head -1 "$file")"
  while IFS=$'\t' read -r pos len word reason score; do
    n=$((n + 1))
    score=${score%$'\r'}
    case $reason in unplaced|guessed|context|homograph|titla|iat|mark|rule|base|answered|often_wrong) ;;
      *) fail "$label: reason '$reason'" ;; esac
    awk -v s="$score" 'BEGIN { exit !(s >= 0 && s <= 1) }' || fail "$label: score '$score'"
    local before after first
    first=$(awk -F'\t' -v p="$pos" '$1 == p { print $2 }' "$work/dump")
    before=$(awk -F'\t' -v p=$((pos - 1)) '$1 == p { print $2 }' "$work/dump")
    after=$(awk -F'\t' -v p=$((pos + len)) '$1 == p { print $2 }' "$work/dump")
    # 20 blank, 0D 0A line end, 2E full stop; nothing at the text's edges.
    [[ -z $before || $before == 20 || $before == 0A ]] || fail "$label: $word at $pos: $before before it"
    [[ -z $after || $after == 20 || $after == 0D || $after == 2E ]] || fail "$label: $word at $pos+$len: $after after it"
    [[ -n $first && $first != 20 ]] || fail "$label: $word at $pos: no letter there"
  done < <(tail -n +2 "$file")
  echo "$n"
}
check_list "$work/review.tsv" "shipped threshold" > "$work/count"
# The words the bases do not know are among those to check, as typed (небесех
# with the final hard sign the conversion gave it).
grep -qP '^\d+\t8\tнебесех\tunplaced\t' "$work/review.tsv" || fail "небесех not listed: $(cat "$work/review.tsv")"
grep -qP '^\d+\t4\tвера\tunplaced\t' "$work/review.tsv" || fail "вера not listed: $(cat "$work/review.tsv")"
grep -qP '^1\t' "$work/review.tsv" && ! grep -qP '^1\t3\tБог\t' "$work/review.tsv" && fail "Бог not as typed"

# A share: that many words, the least sure first, still in text order.
"$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/all.tsv" --review-share 1 > /dev/null ||
  fail "--review-share 1 exited $?"
[[ $(check_list "$work/all.tsv" "share 1" | tail -1) == 6 ]] || fail "share 1: not all 6 words: $(cat "$work/all.tsv")"
cut -f1 "$work/all.tsv" | tail -n +2 | sort -n -c 2> /dev/null || fail "share 1: not in text order"
# Бгъ, titled, with no accent line for it.
grep -qP '^1\t3\tБог\t(titla|unplaced)\t' "$work/all.tsv" || fail "Бог: $(cat "$work/all.tsv")"
"$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/none.tsv" --review-share 0% > /dev/null ||
  fail "--review-share 0% exited $?"
[[ $(wc -l < "$work/none.tsv") -eq 1 ]] || fail "share 0: $(cat "$work/none.tsv")"
"$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/half.tsv" --review-share 50% > /dev/null ||
  fail "--review-share 50% exited $?"
[[ $(wc -l < "$work/half.tsv") -eq 4 ]] || fail "share 50%: $(cat "$work/half.tsv")"
# The three of them are the three lowest scores of all.
lowest=$(tail -n +2 "$work/all.tsv" | sort -t$'\t' -k5,5g | sed -n 1,3p | cut -f1 | sort -n | tr '\n' ' ')
[[ $(tail -n +2 "$work/half.tsv" | cut -f1 | tr '\n' ' ') == "$lowest" ]] || fail "share 50%: not the lowest scores"

# The words to check on a web page: export --review of the list, and convert
# to .html with --review, underline each listed word with its reason and score.
"$cli" export "$out" "$work/page.html" --review "$work/all.tsv" > /dev/null 2> "$work/err" ||
  fail "export --review exited $?: $(cat "$work/err")"
[[ $(grep -o '<span class="check"' "$work/page.html" | wc -l) -eq 6 ]] || fail "export --review: not 6 marks: $(cat "$work/page.html")"
grep -qF 'title="unplaced ' "$work/page.html" || fail "export --review: no reason in the marks"
"$cli" export "$out" "$work/plain.html" > /dev/null || fail "export exited $?"
grep -q 'class="check"' "$work/plain.html" && fail "export without --review marks words"
"$cli" convert "$doc" "$work/direct.html" --base-dir "$db" --review "$work/direct.tsv" > /dev/null ||
  fail "convert to .html --review exited $?"
[[ $(grep -o '<span class="check"' "$work/direct.html" | wc -l) -eq $(($(wc -l < "$work/direct.tsv") - 1)) ]] ||
  fail "convert to .html: the marks are not the list's words"
if "$cli" export "$out" "$work/page.txt" --review "$work/all.tsv" > /dev/null 2> "$work/err"; then
  fail "export --review to .txt: exit 0"
elif ! grep -q "html page only" "$work/err"; then fail "export --review to .txt: $(cat "$work/err")"; fi
printf 'position\tlength\tword\treason\tscore\r\nx\t3\tбог\tbase\t0.5\r\n' > "$work/bad.tsv"
if "$cli" export "$out" "$work/bad.html" --review "$work/bad.tsv" > /dev/null 2> "$work/err"; then
  fail "a bad list: exit 0"
elif ! grep -qF "$work/bad.tsv:2" "$work/err"; then fail "a bad list: $(cat "$work/err")"; fi
[[ -e "$work/bad.html" ]] && fail "a bad list: a page was written"

# The database's error base: наш, which its base line gives and no stage
# doubts, is listed once the held-out conversions of the corpus are
# recorded as writing it so wrongly 45 times in 50; a bad line of the base
# stops the review with its file and line.
"$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/before.tsv" > /dev/null || fail "convert exited $?"
grep -qP '^\d+\t4\tнаш\t' "$work/before.tsv" && fail "наш listed without an error base: $(cat "$work/before.tsv")"
printf 'наш на[acute]шъ 50 45\n' | base errbasen.txt
"$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/errors.tsv" > /dev/null || fail "convert exited $?"
grep -qP '^\d+\t4\tнаш\toften_wrong\t' "$work/errors.tsv" || fail "наш not listed as often wrong: $(cat "$work/errors.tsv")"
check_list "$work/errors.tsv" "with an error base" > /dev/null
printf 'наш на[acute]шъ 50 51\n' | base errbasen.txt
if "$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/errors.tsv" > /dev/null 2> "$work/err"; then
  fail "a bad error base: exit 0"
elif ! grep -qF "errbasen.txt" "$work/err"; then fail "a bad error base: $(cat "$work/err")"; fi
rm "$db/errbasen.txt"

for bad in 2 -0.1 x 150% ""; do
  if "$cli" convert "$doc" "$out" --base-dir "$db" --review "$work/bad.tsv" --review-share "$bad" > /dev/null 2> "$work/err"; then
    fail "--review-share '$bad': exit 0"
  elif ! grep -q "review-share" "$work/err"; then
    fail "--review-share '$bad': $(cat "$work/err")"
  fi
done
"$cli" convert "$doc" "$out" --base-dir "$db" --review-share 0.5 > /dev/null 2> "$work/err" &&
  fail "--review-share without --review: exit 0"
grep -q "needs --review" "$work/err" || fail "--review-share without --review: $(cat "$work/err")"
finish
