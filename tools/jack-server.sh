# Sourced by the test and bench runners: starts a private JACK dummy server for the tests that need
# real audio and MIDI ports, and stops it when the calling script exits, whatever happens.
# shellcheck source=tools/exit-actions.sh
source "$(dirname "${BASH_SOURCE[0]}")/exit-actions.sh"

start_jack_server() {
  export JACK_NO_START_SERVER=1
  if ! command -v jackd >/dev/null 2>&1; then
    echo "jackd not found: tests labelled 'jack' will skip"
    return 0
  fi
  local name="taktolino-$$-$RANDOM"
  # The tests run without real-time scheduling; TAKTOLINO_JACK_REALTIME=1 (the soak benchmark on a
  # busy machine) gives the server's process threads real-time priority, as on a musician's desktop.
  local realtime=--no-realtime
  [ "${TAKTOLINO_JACK_REALTIME:-0}" = 1 ] && realtime="--realtime -P 70"
  # The server's log, where the end-to-end tests count the cycles a client missed; removed at the end.
  export TAKTOLINO_JACK_LOG="${TMPDIR:-/tmp}/$name.log"
  # shellcheck disable=SC2086
  # A client that takes over half a second to open (a loaded CI machine with two cores) is not refused:
  # the default timeout of 500 ms turned such opens into streams that never came.
  jackd $realtime -t 5000 -n "$name" -d dummy -r 44100 -p 512 >"$TAKTOLINO_JACK_LOG" 2>&1 &
  JACK_PID=$!
  on_exit stop_jack_server
  export JACK_DEFAULT_SERVER="$name"
  if ! timeout 10 jack_wait -w -s "$name" >/dev/null 2>&1; then
    echo "JACK dummy server did not come up: tests labelled 'jack' will skip. Its log:"
    tail -n 5 "$TAKTOLINO_JACK_LOG"
    stop_jack_server
    unset JACK_DEFAULT_SERVER
    export TAKTOLINO_NO_JACK=1
    return 0
  fi
  echo "JACK dummy server '$name' running (pid $JACK_PID)"
}

stop_jack_server() {
  if [ -n "${JACK_PID:-}" ]; then
    kill "$JACK_PID" 2>/dev/null
    wait "$JACK_PID" 2>/dev/null
    JACK_PID=""
  fi
  if [ -n "${TAKTOLINO_JACK_LOG:-}" ]; then
    rm -f "$TAKTOLINO_JACK_LOG"
    unset TAKTOLINO_JACK_LOG
  fi
}
