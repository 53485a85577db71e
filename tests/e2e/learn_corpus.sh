#!/usr/bin/env bash
# rubrikon-cli learn on the large hand-accented document: into an empty
# database every base learning writes receives lines and the other bases
# none; the words of Cathisma 1 typed in modern letters then convert to what
# the document taught; learning the document again proposes nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_corpus psalter-gospels.rtf
make_work
db="$work/db"
mkdir "$db"
for base in udbasen iatbasen fbasen vbasen wbasen sbasen titbasen titbase2 korbasen sufbasen; do
  : > "$db/$base.txt"
done

"$cli" learn "$corpus/psalter-gospels.rtf" --base-dir "$db" > "$work/out" 2> "$work/err" ||
  fail "learn exited $?: $(cat "$work/err")"
for base in udbasen iatbasen fbasen vbasen wbasen sbasen titbase2 ctxbasen guessbasen; do
  n=$(grep "^$base.txt: " "$work/out" | sed 's/.*: \([0-9]*\) lines/\1/')
  [[ -n "$n" && "$n" -gt 0 ]] || fail "$base.txt would receive '${n}' lines: $(cat "$work/out")"
  [[ "$(wc -l < "$db/$base.txt")" == "$n" ]] || fail "$base.txt holds $(wc -l < "$db/$base.txt") lines, not $n"
done
for base in titbasen korbasen sufbasen; do
  [[ ! -s "$db/$base.txt" ]] || fail "$base.txt was written"
done
learnt=$(sed -n 's/^learnt: \([0-9]*\) .*/\1/p' "$work/out")
distinct=$(sed -n 's/^distinct words: \([0-9]*\)$/\1/p' "$work/out")
[[ -n "$learnt" && -n "$distinct" ]] && (( learnt * 100 >= distinct * 99 )) ||
  fail "learnt $learnt of $distinct distinct words"

# The first verse of Psalm 1 (Cathisma 1, which the document does not hold)
# from its second word on, in modern letters, and as the edition writes it.
printf 'муж, иже не иде на совет нечестивых, и на пути грешных не ста\r\n' | to_cp1251 > "$work/civil.txt"
"$cli" convert "$work/civil.txt" "$work/out.rtf" --base-dir "$db" > /dev/null 2> "$work/err" ||
  fail "convert exited $?: $(cat "$work/err")"
"$cli" export "$work/out.rtf" "$work/out.txt" > /dev/null 2> "$work/err" || fail "export exited $?: $(cat "$work/err")"
want='мꙋ́жъ, и҆́же не и҆́де на совѣ́тъ нечести́выхъ, и҆ на пꙋтѝ грѣ́шныхъ не ста̀'
[[ "$(head -n 1 "$work/out.txt" | tr -d '\r')" == "$want" ]] ||
  fail "converted: $(head -n 1 "$work/out.txt") instead of $want"

"$cli" learn "$corpus/psalter-gospels.rtf" --base-dir "$db" --dry-run > "$work/out" 2> "$work/err" ||
  fail "learn again exited $?: $(cat "$work/err")"
[[ "$(grep -c ': 0 lines$' "$work/out")" == 9 ]] || fail "learning again proposed: $(cat "$work/out")"

finish
