#!/usr/bin/env bash
# The bundled sample document through rubrikon-cli convert with the tests'
# small database (tests/data/base): every stage leaves its mark, the words the database does
# not know are listed, and the bundled files themselves stay as they are.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
make_work

sums() { (cd "$src" && sha256sum tests/data/base/* data/sample/*); }
before=$(sums)
cp -r "$src/tests/data/base" "$work/db"

"$cli" convert "$src/data/sample/sample.txt" "$work/out.rtf" --base-dir "$work/db" > "$work/summary" ||
  fail "convert exited $?"
"$cli" dump "$work/out.rtf" > "$work/dump" || fail "dump exited $?"

# has WHAT FIELD VALUE: some character of the result has that byte or face.
# The field is compared in awk, which reads its whole input: a reader that
# stops at the first match would leave cut to die of SIGPIPE under pipefail.
has() { awk -F'\t' -v f="$2" -v want="$3" '$f == want { found = 1 } END { exit !found }' "$work/dump" ||
  fail "no $1 in the result"; }
has "breathing" 3 "Irmologion Breathing"
has "breathing with an accent" 3 "Irmologion BrthAcute"
has "acute" 3 "Irmologion Acute"
has "grave" 3 "Irmologion Grave"
has "circumflex" 3 "Irmologion Circumflex"
has "titla" 3 "Irmologion SimplexTitled"
has "hard sign" 2 FA
has "fita" 2 66
has "igicsa" 2 76
has "omega" 2 77
has "zelo" 2 73
has "ot" 2 74
has "decimal i" 2 69
has "thousands sign" 2 23
has "omikron" 2 4F
has "word-initial e" 2 65
has "word-initial ya" 2 7A
has "word-initial u" 2 55
has "iat" 2 FD

# The words the tests' database leaves for the manual stages (it is learnt
# from the Horologion alone, which lacks them); the year 5508, #ефи, is a
# numeral, which no stage lists. The guess has written their letters (є, the
# decimal i, the iat of Виѳлеемѣ, зачало's о where a letter line put an
# omega), so prom.txt lists them as they now stand and prom2.txt none.
prom='начальные 7\r\nраза 580\r\nнашим 808\r\nEvаггелiе 1000\r\nМатfея 1012\r\nзачало 1020\r\nIрода 1037\r\nсотворенiя 1063\r\nВиfлеемэ 1102\r\nраз 1133\r\nЗдесь 1142\r\nначальным 1155\r\nмлтвам 1166\r\n'
prom2=''
cmp -s "$work/db/prom.txt" <(printf "$prom" | to_cp1251) ||
  fail "prom.txt: $(from_cp1251 < "$work/db/prom.txt")"
cmp -s "$work/db/prom2.txt" <(printf "$prom2" | to_cp1251) ||
  fail "prom2.txt: $(from_cp1251 < "$work/db/prom2.txt")"
grep -qx "words listed in prom.txt: 13" "$work/summary" || fail "summary: $(cat "$work/summary")"

# With --omega the omikrons become omegas and no other character changes
# (faces may: the accent base knows those words with their omikron).
"$cli" convert "$src/data/sample/sample.txt" "$work/omega.rtf" --base-dir "$work/db" --omega > /dev/null ||
  fail "convert --omega exited $?"
"$cli" dump "$work/omega.rtf" > "$work/omega"
diff <(cut -f1,2 "$work/dump" | sed 's/\t4F$/\t57/') <(cut -f1,2 "$work/omega") > /dev/null ||
  fail "--omega changed more than the omikrons"
cmp -s "$work/dump" "$work/omega" && fail "--omega changed nothing"

[[ $(sums) == "$before" ]] || fail "the bundled sample files changed"
finish
