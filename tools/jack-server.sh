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
  # JACK keeps its servers in a registry of eight entries in shared memory, and a server that was
  # killed (a session ended under a test run) keeps its entry for good: after eight of them no server
  # starts until the machine reboots. With no JACK server running, every entry and segment is stale.
  # (jackd's own --replace-registry is refused as an unknown option by jackd 1.9.21.)
  if ! pgrep -x jackd >/dev/null 2>&1 && ! pgrep -x jackdmp >/dev/null 2>&1; then
    rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-"$(id -u)"-* 2>/dev/null
  fi
  # shellcheck disable=SC2086
  jackd $realtime -n "$name" -d dummy -r 44100 -p 512 >"$TAKTOLINO_JACK_LOG" 2>&1 &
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
