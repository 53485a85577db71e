#!/usr/bin/env bash
# rubrikon-cli convert on a small document with a small database: the output
# document character by character (through dump), prom.txt and prom2.txt byte
# for byte, the summary, and the failures (missing base, malformed line, OUT
# naming the input), with the input document never changed.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
make_work

db="$work/db"
mkdir "$db"
# base NAME: UTF-8 lines on stdin, written as code page 1251 with CR LF.
base() { to_cp1251 | sed 's/$/\r/' > "$db/$1"; }
T="Irmologion SimplexTitled"
: | base fbasen.txt
: | base vbasen.txt
: | base sbasen.txt
printf 'яко 3\n' | base wbasen.txt
printf 'отче оче 2 %s\nнебес нбс 2 %s\n' "$T" "$T" | base titbasen.txt
printf 'богъ бгъ 2 %s\n' "$T" | base titbase2.txt
printf 'oче 1 Acute\nнаш 2 Acute\nиже 1 Acute\neси 3 Grave\nна 1 none\nнбсех 4 Acute\nzкw 1 Acute\n' | base udbasen.txt
printf 'нбсех 4\nнбсэх 0\nиже 0\noче 0\n' | base iatbasen.txt

doc="$work/doc.txt"
printf 'Отче наш, иже еси на небесех!\nБог 7 ангелы яко вера.\n' > "$doc"
before=$(sha256sum < "$doc")

out="$work/out.rtf"
"$cli" convert "$doc" "$out" --base-dir "$db" > "$work/summary" 2> "$work/stderr" ||
  fail "convert exited $?: $(cat "$work/stderr")"
[[ -s "$work/stderr" ]] && fail "stderr is not a terminal, yet convert wrote: $(cat "$work/stderr")"
diff -u - "$work/summary" <<'SUMMARY' || fail "summary"
parallel letters placed: 1
titles placed: 3
words accented: 6
iat letters placed: 1
words listed in prom.txt: 3
words listed in prom2.txt: 2
words changed by context: 0
words guessed: 0
SUMMARY

# Every character of the result: position, byte, face. The line end stays CR LF.
"$cli" dump "$out" > "$work/dump" || fail "dump exited $?"
diff -u - "$work/dump" <<'DUMP' || fail "converted document"
1	4F	Irmologion BrthAcute
2	F7	Irmologion SimplexTitled
3	E5	Irmologion
4	20	Irmologion
5	ED	Irmologion
6	E0	Irmologion Acute
7	F8	Irmologion
8	FA	Irmologion
9	2C	Irmologion
10	20	Irmologion
11	E8	Irmologion BrthAcute
12	E6	Irmologion
13	E5	Irmologion
14	20	Irmologion
15	65	Irmologion Breathing
16	F1	Irmologion
17	E8	Irmologion Grave
18	20	Irmologion
19	ED	Irmologion
20	E0	Irmologion
21	20	Irmologion
22	ED	Irmologion
23	E1	Irmologion SimplexTitled
24	F1	Irmologion
25	FD	Irmologion Acute
26	F5	Irmologion
27	FA	Irmologion
28	21	Irmologion
29	0D	Irmologion
30	0A	Irmologion
31	C1	Irmologion
32	E3	Irmologion SimplexTitled
33	FA	Irmologion
34	20	Irmologion
35	E7	Irmologion SimplexTitled
36	20	Irmologion
37	E0	Irmologion Breathing
38	ED	Irmologion
39	E3	Irmologion
40	E5	Irmologion
41	EB	Irmologion
42	FB	Irmologion
43	20	Irmologion
44	7A	Irmologion BrthAcute
45	EA	Irmologion
46	77	Irmologion
47	20	Irmologion
48	E2	Irmologion
49	E5	Irmologion
50	F0	Irmologion
51	E0	Irmologion
52	2E	Irmologion
53	0D	Irmologion
54	0A	Irmologion
DUMP

# bytes FILE EXPECTED-UTF8: the file holds exactly EXPECTED in code page 1251.
bytes() {
  if ! cmp -s "$1" <(printf '%b' "$2" | to_cp1251); then
    fail "$(basename "$1"): got $(od -An -c "$1" | tr -s ' ')"
  fi
}
bytes "$db/prom.txt" 'Бг 31\r\nангелы 37\r\nвера 48\r\n'
bytes "$db/prom2.txt" 'ангелы 37\r\nвера 48\r\n'
[[ $(sha256sum < "$doc") == "$before" ]] || fail "the input document changed"

# --omega: a word-initial о takes omega instead of omikron.
printf 'око\n' > "$work/oko.txt"
"$cli" convert "$work/oko.txt" "$work/oko.rtf" --base-dir "$db" --omega > /dev/null 2>&1 || fail "--omega run"
"$cli" dump "$work/oko.rtf" > "$work/oko.dump" || fail "dump of the --omega result exited $?"
[[ $(sed -n '1s/^[^\t]*\t\([^\t]*\).*/\1/p' "$work/oko.dump") == 77 ]] || fail "--omega: no omega at the start"

# Failures: non-zero exit, the system's message with the full path (and line).
expect_failure() {  # LABEL PATTERN ARGS...
  local label=$1 pattern=$2
  shift 2
  if "$cli" convert "$@" > /dev/null 2> "$work/err"; then
    fail "$label: exit 0"
  elif ! grep -qF -- "$pattern" "$work/err"; then
    fail "$label: stderr was: $(cat "$work/err")"
  fi
}
mv "$db/udbasen.txt" "$db/udbasen.away"
: > "$db/prom.txt"
expect_failure "missing accent base" "$db/udbasen.txt: File not found" "$doc" "$work/out2.rtf" --base-dir "$db"
[[ -e "$work/out2.rtf" ]] && fail "missing accent base: an output was written"
[[ -s "$db/prom.txt" ]] && fail "missing accent base: prom.txt is not empty"
# A relative --base-dir still gives the full path.
(cd "$work" && "$cli" convert doc.txt out2.rtf --base-dir db > /dev/null 2> "$work/err")
grep -qF "$db/udbasen.txt: File not found" "$work/err" || fail "relative --base-dir: $(cat "$work/err")"
mv "$db/udbasen.away" "$db/udbasen.txt"

printf 'небес нбс 2 %s\nбог бг x %s\n' "$T" "$T" | base titbasen.txt
expect_failure "malformed title line" "$db/titbasen.txt:2: 'x' is not a valid integer value" \
  "$doc" "$work/out3.rtf" --base-dir "$db"
expect_failure "OUT is IN" "never changes" "$doc" "$doc" --base-dir "$db"
[[ $(sha256sum < "$doc") == "$before" ]] || fail "the input document changed"

finish
