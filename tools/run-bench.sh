#!/usr/bin/env bash
# Runs the benchmarks and measurement programs; those that need audio ports use a JACK dummy server.
set -uo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/jack-server.sh"
# The output also goes to BUILD_DIR/bench.log, from which tools/bench_readme.py writes the README's
# timing section; the log says when and where it was measured.
exec > >(tee "$build_dir/bench.log") 2>&1
echo "bench run: $(date -u '+%Y-%m-%d %H:%M UTC')"
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "machine: ${cpu:-unknown processor}, $(nproc) cores, $(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r)"
echo "load average at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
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
