#!/usr/bin/env bash
# Runs the benchmarks and measurement programs; those that need audio ports use a JACK dummy server.
set -uo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/jack-server.sh"
start_jack_server
export QT_QPA_PLATFORM=offscreen
export TAKTOLINO_AUDIO_HOST=JACK
status=0
for b in "$build_dir"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  "$b" || status=1
done
exit $status
