#!/usr/bin/env bash
# rubrikon-cli with files that are not regular files, and with standard
# output that cannot be written:
#   - an output that is a FIFO or a device node is written through, never
#     replaced by a regular file;
#   - a FIFO or a device in place of a base is refused at once with its name
#     (a reader that opened it would wait for ever);
#   - output to a full disk or a closed standard output fails, never exit 0;
#   - RUBRIKON_LOCK_TIMEOUT that is not a sane number of seconds is refused.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
require_cli
require_tool iconv
require_tool timeout
make_work

db="$work/db"
mkdir -p "$db"
for b in fbasen vbasen wbasen sbasen titbasen titbase2 iatbasen sufbasen; do : > "$db/$b.txt"; done
printf 'блажен 5 Acute\r\n' | to_cp1251 > "$db/udbasen.txt"
printf 'ход\r\n' | to_cp1251 > "$db/korbasen.txt"
doc="$work/in.txt"
printf 'Блажен муж.\n' > "$doc"

# --- an output that is a FIFO or a device -------------------------------------
# A reader on the FIFO's other end gets the document; the FIFO stays a FIFO.
for name in convert copy export; do
  ext=rtf
  [[ $name == export ]] && ext=txt
  out="$work/out-$name.$ext"
  extra=()
  [[ $name == convert ]] && extra=(--base-dir "$db")
  mkfifo "$out"
  timeout 20 cat "$out" > "$work/read-$name" &
  reader=$!
  timeout 20 "$cli" "$name" "$doc" "$out" "${extra[@]}" > /dev/null 2> "$work/err"
  rc=$?
  wait "$reader"
  [[ $rc -eq 0 ]] || fail "$name into a FIFO: exit $rc ($(cat "$work/err"))"
  [[ -p $out ]] || fail "$name into a FIFO: the FIFO was replaced by $(stat -c %F "$out")"
  [[ -s $work/read-$name ]] || fail "$name into a FIFO: the reader got nothing"
  [[ $ext != rtf ]] || grep -F '{\rtf' "$work/read-$name" >/dev/null || fail "$name into a FIFO: the reader got no RTF"
done

# A device node made with mknod (here a second /dev/null): written to and left a device.
if mknod "$work/null" c 1 3 2> /dev/null; then
  "$cli" convert "$doc" "$work/null" --base-dir "$db" > /dev/null 2> "$work/err" ||
    fail "convert into a device: exit $? ($(cat "$work/err"))"
  [[ -c $work/null ]] || fail "convert into a device: the node was replaced by $(stat -c %F "$work/null")"
else
  echo "note: mknod is not allowed here; the device case was not run"
fi

# --- a FIFO or a device in place of a base ------------------------------------
for base in udbasen iatbasen titbasen ctxbasen; do
  for kind in fifo device; do
    bad="$work/bad-$base-$kind"
    cp -r "$db" "$bad"
    rm -f "$bad/$base.txt"
    if [[ $kind == fifo ]]; then
      mkfifo "$bad/$base.txt"
    else
      ln -s /dev/zero "$bad/$base.txt"
    fi
    for cmd in convert check; do
      if [[ $cmd == convert ]]; then
        timeout 20 "$cli" convert "$doc" "$work/o.rtf" --base-dir "$bad" > /dev/null 2> "$work/err"
      else
        timeout 20 "$cli" check --base-dir "$bad" > "$work/out" 2> "$work/err"
      fi
      rc=$?
      [[ $rc -eq 124 ]] && { fail "$cmd with a $kind for $base.txt hangs"; continue; }
      [[ $rc -eq 1 ]] || fail "$cmd with a $kind for $base.txt: exit $rc, want 1"
      grep -qF "$bad/$base.txt" "$work/err" "$work/out" || fail "$cmd with a $kind for $base.txt: not named: $(cat "$work/err" "$work/out")"
      grep -qF "is not a regular file" "$work/err" "$work/out" || fail "$cmd with a $kind for $base.txt: $(cat "$work/err" "$work/out")"
    done
    [[ $kind == fifo && -p $bad/$base.txt ]] || [[ $kind == device && -L $bad/$base.txt ]] ||
      fail "the $kind for $base.txt was replaced"
  done
done

# --- standard output that cannot be written -----------------------------------
# Each command's output is its result: a full disk or a closed standard
# output is exit 1 with a message naming standard output.
commands=("dump $doc" "grab $doc" "korni $doc --base-dir $db" "--help")
for c in "${commands[@]}"; do
  # shellcheck disable=SC2086
  "$cli" $c > /dev/full 2> "$work/err"
  rc=$?
  [[ $rc -eq 1 ]] || fail "${c%% *} to /dev/full: exit $rc, want 1"
  grep -qF "standard output: Disk full" "$work/err" || fail "${c%% *} to /dev/full: $(cat "$work/err")"
  # shellcheck disable=SC2086
  "$cli" $c >&- 2> "$work/err"
  rc=$?
  [[ $rc -eq 1 ]] || fail "${c%% *} with standard output closed: exit $rc, want 1"
  grep -qF "standard output: closed" "$work/err" || fail "${c%% *} with standard output closed: $(cat "$work/err")"
done
# With standard output closed, what a command prints never lands in a base it opened.
sum=$(cat "$db"/*.txt | sha256sum)
"$cli" grab "$doc" --add --base-dir "$db" >&- 2> "$work/err"
[[ $? -eq 1 ]] || fail "grab --add with standard output closed did not fail"
[[ $(cat "$db"/*.txt | sha256sum) == "$sum" ]] || fail "grab --add with standard output closed changed the bases"

# --- RUBRIKON_LOCK_TIMEOUT -----------------------------------------------------
for v in 1e10 1e16 inf -1 abc nan 3x 0x10 1e3 ' 5' 604801; do
  RUBRIKON_LOCK_TIMEOUT=$v "$cli" sort --base-dir "$db" > /dev/null 2> "$work/err"
  rc=$?
  [[ $rc -eq 2 ]] || fail "RUBRIKON_LOCK_TIMEOUT='$v': exit $rc, want 2 ($(cat "$work/err"))"
  grep -qF "RUBRIKON_LOCK_TIMEOUT is '$v'" "$work/err" || fail "RUBRIKON_LOCK_TIMEOUT='$v': $(cat "$work/err")"
done
# Sound values wait as long as they say: the lock held by another process
# (flock on the lock file) makes a writer give up after that time.
for v in 0 1 0.5 604800 ''; do
  RUBRIKON_LOCK_TIMEOUT=$v "$cli" sort --base-dir "$db" > /dev/null 2> "$work/err" ||
    fail "RUBRIKON_LOCK_TIMEOUT='$v' refused: $(cat "$work/err")"
done
if command -v flock > /dev/null; then
  # This shell takes the lock itself (descriptor 9, not passed on to the
  # command): it is held before the command starts and for as long as it runs.
  exec 9> "$db/.rubrikon.lock"
  flock -n 9 || fail "could not take the lock for the test"
  RUBRIKON_LOCK_TIMEOUT=0.3 "$cli" sort --base-dir "$db" > /dev/null 2> "$work/err" 9>&-
  rc=$?
  exec 9>&-
  [[ $rc -eq 1 ]] || fail "a held lock with RUBRIKON_LOCK_TIMEOUT=0.3: exit $rc, want 1"
  grep -qF "gave up waiting after 0.3 s" "$work/err" || fail "a held lock with 0.3 s: $(cat "$work/err")"
fi
"$cli" --help > "$work/help"
grep -qF "RUBRIKON_LOCK_TIMEOUT" "$work/help" || fail "--help does not document RUBRIKON_LOCK_TIMEOUT"

finish
