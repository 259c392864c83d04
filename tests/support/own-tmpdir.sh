#!/usr/bin/env bash
# Runs one test program with a temporary folder of its own as TMPDIR, and fails it when the program,
# or anything it started, leaves an entry there: every test cleans up after itself.
#   own-tmpdir.sh PROGRAM [ARGUMENT...]
# The program's status is passed on (a skip's 77 included); a leftover turns success or a skip into 1.
# A program ended by a signal ends this script by the same signal.
set -u
if [ $# -eq 0 ]; then
  echo "usage: own-tmpdir.sh PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
own=$(mktemp -d "${TMPDIR:-/tmp}/taktolino-tmpdir.XXXXXX") || exit 2
TMPDIR=$own "$@"
status=$?
if [ -n "$(ls -A "$own")" ]; then
  {
    echo "$(basename "$1") left this behind in its temporary folder (TMPDIR):"
    (cd "$own" && find . -mindepth 1 -maxdepth 3 | sort | sed 's|^\./|  |')
  } >&2
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
    status=1
  fi
fi
chmod -R u+rwx "$own" 2>/dev/null
rm -rf "$own"
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
  trap - "$((status - 128))" 2>/dev/null
  kill -s "$((status - 128))" $$
fi
exit "$status"
