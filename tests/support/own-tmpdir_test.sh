#!/usr/bin/env bash
# own-tmpdir.sh, which every test program runs under, on programs that leave something in their
# temporary folder and programs that do not.
#   own-tmpdir_test.sh PATH/TO/own-tmpdir.sh
set -u
guard=$1
outer=$(mktemp -d "${TMPDIR:-/tmp}/taktolino-guard-test.XXXXXX")
trap 'rm -rf "$outer"' EXIT
export OUTER=$outer
failures=0

# NAME  STATUS  TEXT_IN_ITS_MESSAGE (- for no message, * for any)  COMMAND…
check() {
  local name=$1 expected=$2 text=$3
  shift 3
  local message status
  message=$(TMPDIR=$outer bash "$guard" "$@" 2>&1 >/dev/null)
  status=$?
  local problem=""
  [ "$status" -eq "$expected" ] || problem="status $status, not $expected"
  if [ "$text" = "*" ]; then
    :
  elif [ "$text" = - ]; then
    [ -z "$message" ] || problem="$problem; unexpected message '$message'"
  else
    [[ "$message" == *"$text"* ]] || problem="$problem; message '$message' lacks '$text'"
  fi
  [ -z "$(ls -A "$outer")" ] || problem="$problem; left in the outer folder: $(ls -A "$outer")"
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    failures=$((failures + 1))
  fi
}

check clean 0 - true
check own-folder-inside-the-outer-one 0 - \
  bash -c '[ "$TMPDIR" != "$OUTER" ] && [ "$(dirname "$TMPDIR")" = "$OUTER" ] && [ -d "$TMPDIR" ]'
check file-left 1 "left.wav" bash -c 'touch "$TMPDIR/left.wav"'
check hidden-file-left 1 ".c.wav.tmp1-0-0" bash -c 'touch "$TMPDIR/.c.wav.tmp1-0-0"'
check empty-folders-left 1 "GivesTheDefault/0" bash -c 'mkdir -p "$TMPDIR/GivesTheDefault/0"'
check locked-folder-left 1 "locked/f" bash -c 'mkdir "$TMPDIR/locked" && touch "$TMPDIR/locked/f" && chmod 0 "$TMPDIR/locked"'
check skip 77 - bash -c 'exit 77'
check skip-with-leftover 1 "x" bash -c 'touch "$TMPDIR/x"; exit 77'
check failure-keeps-its-status 3 "x" bash -c 'touch "$TMPDIR/x"; exit 3'
check killed 143 "*" bash -c 'kill -TERM $$'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
