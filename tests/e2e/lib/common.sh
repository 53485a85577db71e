# What every end-to-end script starts and ends with; each sources this file
# first. ctest takes every tests/e2e/*.sh for a test, so this one lives a
# folder down.
#
# A script exits 0 when it passed, 1 when it failed and 77 when it cannot run
# here (the SKIP_RETURN_CODE the tests are registered with).

# Not -e: a script goes on after a failed check, so that one run reports
# them all.
set -uo pipefail

# skip REASON: the test cannot run on this machine.
skip() {
  echo "SKIP: $*"
  exit 77
}

# require_cli: $cli is the rubrikon-cli under test.
require_cli() {
  cli=${RUBRIKON_CLI:-}
  if [[ -z "$cli" || ! -x "$cli" ]]; then
    echo "FAIL: RUBRIKON_CLI does not name the rubrikon-cli program: '$cli'" >&2
    exit 1
  fi
}

# require_corpus FILE...: $corpus is the shared corpus folder, read where it
# is; the test is skipped unless it holds every FILE.
require_corpus() {
  corpus=${RUBRIKON_CORPUS_DIR:-}
  local f
  for f in "$@"; do
    [[ -n "$corpus" && -f "$corpus/$f" ]] || skip "corpus not found (RUBRIKON_CORPUS_DIR='$corpus', $f)"
  done
}

# require_tool NAME [HOW]: the test is skipped unless NAME is on PATH; HOW
# says how to get it.
require_tool() {
  command -v "$1" > /dev/null 2>&1 || skip "$1 not found${2:+ ($2)}"
}

# require_peer NAME HOW: as require_tool, but in CI (CI=true), where
# scripts/install-deps --tests installs every peer, a missing peer fails the
# test instead of skipping it.
require_peer() {
  if ! command -v "$1" > /dev/null 2>&1; then
    if [[ ${CI:-} == true ]]; then
      echo "FAIL: $1 not found, and CI installs it ($2)"
      exit 1
    fi
    skip "$1 not found ($2)"
  fi
}

# make_work: $work is a fresh folder, removed when the script exits.
make_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

failures=0

# fail MESSAGE: one check failed; the script goes on.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish: the verdict, as the script's last command.
finish() {
  [[ $failures -eq 0 ]] && echo "PASS" || exit 1
}

# Filters between UTF-8 and code page 1251, the page of every base and list.
to_cp1251() { iconv -f UTF-8 -t CP1251; }
from_cp1251() { iconv -f CP1251 -t UTF-8; }

# show_bytes FILE [N]: the first N (300) characters of FILE's od -c listing,
# for a message. Cut in the shell: a pipe into a reader that stops early would
# end od with SIGPIPE, and a pipeline's status under pipefail with it.
show_bytes() {
  local listing
  listing=$(od -An -c "$1" | tr -s ' ')
  printf '%s' "${listing:0:${2:-300}}"
}

# expect_file FILE FORMAT: FILE holds exactly the bytes `printf FORMAT` gives.
expect_file() {
  # shellcheck disable=SC2059  # the format is the expectation
  cmp -s "$1" <(printf "$2") || fail "$1 holds $(show_bytes "$1")"
}
