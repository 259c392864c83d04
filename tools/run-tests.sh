#!/usr/bin/env bash
# Runs every test through CTest with a JACK dummy server up for the 'jack' tests and a private
# PulseAudio daemon (null sink, ALSA's default device routed to it) for the 'pulse' tests, then the
# 'pulse' tests again on a private PipeWire.
set -uo pipefail
build_dir=${1:-build}  # further arguments go to ctest, e.g. -R e2e
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/jack-server.sh
source "$here/jack-server.sh"
# shellcheck source=tools/pulse-server.sh
source "$here/pulse-server.sh"
start_jack_server
start_pulse_server
# jackd is installed by the set-up; a server that does not come up is a broken machine, not a reason
# to pass the end-to-end tests as skipped.
jack_missing=0
[ -n "${TAKTOLINO_NO_JACK:-}" ] && command -v jackd >/dev/null 2>&1 && jack_missing=1
# Qt wants a runtime folder of the user's; without one (a console log-in, CI) it falls back to one in
# the temporary folder, which the tests' leftover check would report. A private one, removed at the end.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/taktolino-runtime.XXXXXX")
  export XDG_RUNTIME_DIR
  on_exit "rm -rf '$XDG_RUNTIME_DIR'"
fi
export QT_QPA_PLATFORM=offscreen
export TAKTOLINO_AUDIO_HOST=JACK

# Sanitizer builds: reports that lie wholly inside third-party libraries are silenced by library name
# (tools/sanitizers/); everything that involves our code still fails the run.
sanitize=$(sed -n 's/^TAKTOLINO_SANITIZE:STRING=//p' "$build_dir/CMakeCache.txt" 2>/dev/null)
case "$sanitize" in
address)
  keep=$(grep -v '^#' "$here/sanitizers/lsan-keep-loaded.txt" | while read -r lib; do
    path=$(/sbin/ldconfig -p | awk -v l="$lib" '$1 == l { print $NF; exit }')
    [ -n "$path" ] && printf '%s ' "$path"
  done)
  export LD_PRELOAD="${keep% }"
  export LSAN_OPTIONS="suppressions=$here/sanitizers/lsan.supp:print_suppressions=0"
  ;;
thread) export TSAN_OPTIONS="suppressions=$here/sanitizers/tsan.supp" ;;
esac

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 300 "${@:2}"
status=$?

# The sound-server tests once more on PipeWire, today's desktop default, unless it was the server of
# the first pass. Skipped with a note where PipeWire is not installed.
if [ "${TAKTOLINO_SOUND_SERVER:-pulseaudio}" != pipewire ]; then
  stop_pulse_server
  unset TAKTOLINO_NO_PULSE TAKTOLINO_PULSE_SINK
  TAKTOLINO_SOUND_SERVER=pipewire start_pulse_server
  ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -L pulse "${@:2}" || status=1
fi
if [ "$jack_missing" = 1 ]; then
  echo "The JACK dummy server did not come up (see above): the tests that need it did not run." >&2
  status=1
fi
exit $status
