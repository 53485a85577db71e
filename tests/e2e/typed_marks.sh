#!/usr/bin/env bash
# rubrikon-cli convert on Russian typed with stress marks and with the
# invisible characters word processors leave inside words: the summary counts
# them, the marked words are accented on the marked letter and never listed,
# and the positions in prom.txt are those of the text without the marks.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

db="$work/db"
mkdir "$db"
for b in fbasen vbasen sbasen wbasen titbasen titbase2 udbasen iatbasen korbasen sufbasen; do
  : > "$db/$b.txt"
done

# Го́споди воззва́х к тебе́, услы́ши мя — with a soft hyphen in Господи, a
# zero-width space in воззвах, a BOM inside, and an unmarked word at the end.
printf 'Го\xcc\x81с\xc2\xadподи возз\xe2\x80\x8bва\xcc\x81х к тебе\xcc\x81,\xef\xbb\xbf услы\xcc\x81ши мя ныне.\r\n' > "$work/in.txt"
"$cli" convert "$work/in.txt" "$work/out.rtf" --base-dir "$db" > "$work/summary" 2> "$work/stderr" ||
  fail "convert exited $?: $(cat "$work/stderr")"
grep -qxF "stress marks read: 4 marks, 0 ё (words accented by a mark alone: 4, by the base form on the mark: 0)" \
  "$work/summary" || fail "summary of the marks: $(cat "$work/summary")"
grep -qxF "characters dropped: 0 stress marks after no vowel, 1 soft hyphens, 1 zero-width spaces, 0 zero-width non-joiners, 0 zero-width joiners, 1 byte-order marks" \
  "$work/summary" || fail "summary of the dropped characters: $(cat "$work/summary")"

# Only the unmarked words are listed, at their positions in the text without
# marks or invisible characters, as the accent stage sees it (hard signs
# placed, word-initial у written as one letter): Господи воззвахъ къ тебе,
# uслыши мя ныне.
diff -u - <(iconv -f cp1251 -t utf-8 "$db/prom.txt" | tr -d "\r") <<'PROM' || fail "prom.txt"
мя 34
ныне 37
PROM

# The accents stand on the marked letters: о of Господи, а of воззвах, the
# last е of тебе (grave before a word or a stop), ы of услыши.
"$cli" dump "$work/out.rtf" > "$work/dump" || fail "dump exited $?"
accents=$(awk -F'\t' '$3 ~ /Acute|Grave/ {printf "%s=%s ", $1, $3}' "$work/dump")
[[ "$accents" == "2=Irmologion Acute 14=Irmologion Acute 24=Irmologion Grave 30=Irmologion Acute " ]] ||
  fail "accents: $accents"

# With the marks turned off they are only dropped: no accents, every word of
# two letters or more listed, at the same positions.
"$cli" convert "$work/in.txt" "$work/off.rtf" --base-dir "$db" --no-stress-marks > "$work/summary" 2> "$work/stderr" ||
  fail "convert --no-stress-marks exited $?: $(cat "$work/stderr")"
"$cli" dump "$work/off.rtf" > "$work/dump" || fail "dump exited $?"
[[ -z $(awk -F'\t' '$3 ~ /Acute|Grave/' "$work/dump") ]] || fail "--no-stress-marks placed accents"
diff -u - <(iconv -f cp1251 -t utf-8 "$db/prom.txt" | tr -d "\r") <<'PROM' || fail "prom.txt with the marks off"
Господи 1
воззвах 9
тебе 21
uслыши 27
мя 34
ныне 37
PROM

finish
