# Sourced by the test and bench runners: starts a private desktop sound server with one null sink (no
# hardware) and routes ALSA's default device to it, so that PortAudio's default device plays into a
# sink whose monitor the tests record. PulseAudio by default; TAKTOLINO_SOUND_SERVER=pipewire starts
# PipeWire with its PulseAudio service (and WirePlumber, on a private D-Bus) instead. Everything lives
# in a temporary folder; the user's own sound server, ALSA configuration and home folder are not
# touched. Stopped when the calling script exits.
#
# Exports: PULSE_SERVER, ALSA_CONFIG_PATH, TAKTOLINO_PULSE_SINK (the sink's name; its monitor source
# is "$TAKTOLINO_PULSE_SINK.monitor"), and for PipeWire PIPEWIRE_RUNTIME_DIR. TAKTOLINO_NO_PULSE=1 when
# no server could start.
# shellcheck source=tools/exit-actions.sh
source "$(dirname "${BASH_SOURCE[0]}")/exit-actions.sh"

start_pulse_server() {
  local kind=${TAKTOLINO_SOUND_SERVER:-pulseaudio} sink=taktolino_null
  local needed=(pactl)
  case "$kind" in
  pulseaudio) needed+=(pulseaudio) ;;
  pipewire) needed+=(pipewire pipewire-pulse wireplumber dbus-daemon) ;;
  *)
    echo "TAKTOLINO_SOUND_SERVER must be pulseaudio or pipewire"
    return 1
    ;;
  esac
  local program
  for program in "${needed[@]}"; do
    if ! command -v "$program" >/dev/null 2>&1; then
      echo "$program not found: tests labelled 'pulse' will skip"
      export TAKTOLINO_NO_PULSE=1
      return 0
    fi
  done
  PULSE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/taktolino-pulse.XXXXXX")
  mkdir -p "$PULSE_DIR/runtime" "$PULSE_DIR/state"
  chmod 700 "$PULSE_DIR/runtime"
  # Both servers put their socket into PULSE_RUNTIME_PATH.
  local socket="$PULSE_DIR/runtime/native"
  echo "autospawn = no" >"$PULSE_DIR/client.conf"
  # ALSA reads only this file: its stock configuration, then the default device routed to our server.
  # (The stock file's hooks would also read /etc/asound.conf and ~/.asoundrc; ours comes last.)
  {
    echo "</usr/share/alsa/alsa.conf>"
    echo "pcm.!default { type pulse server \"unix:$socket\" }"
    echo "ctl.!default { type pulse server \"unix:$socket\" }"
  } >"$PULSE_DIR/asound.conf"
  export PULSE_RUNTIME_PATH="$PULSE_DIR/runtime" PULSE_STATE_PATH="$PULSE_DIR/state"
  export PULSE_CLIENTCONFIG="$PULSE_DIR/client.conf" PULSE_SERVER="unix:$socket"
  export ALSA_CONFIG_PATH="$PULSE_DIR/asound.conf"
  PULSE_PIDS=()
  on_exit stop_pulse_server
  "start_${kind}_daemon" "$sink"
  local i
  for i in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  # 44.1 kHz, the engine's rate: no resampler sits between the stream and the monitor.
  [ "$kind" = pipewire ] && pactl load-module module-null-sink sink_name=$sink rate=44100 channels=2 >/dev/null 2>&1
  pactl set-default-sink $sink >/dev/null 2>&1
  if ! pactl list short sinks 2>/dev/null | grep -q "$sink"; then
    cat "$PULSE_DIR"/*.log >&2 2>/dev/null
    echo "$kind did not come up: tests labelled 'pulse' will skip"
    stop_pulse_server
    export TAKTOLINO_NO_PULSE=1
    return 0
  fi
  export TAKTOLINO_PULSE_SINK=$sink
  # PipeWire's own tools (pw-metadata, pw-cli) reach the private server through its runtime folder.
  [ "$kind" = pipewire ] && export PIPEWIRE_RUNTIME_DIR="$PULSE_DIR/runtime"
  echo "$kind null sink '$sink' running (pids ${PULSE_PIDS[*]})"
}

start_pulseaudio_daemon() {
  {
    echo "load-module module-native-protocol-unix socket=$PULSE_DIR/runtime/native auth-anonymous=1"
    echo "load-module module-null-sink sink_name=$1 rate=44100 channels=2"
  } >"$PULSE_DIR/default.pa"
  # A user daemon (also when run as root) in the foreground of this shell, its home the temp folder.
  # It takes real-time priority where it may, as a desktop's daemon does (through rtkit).
  HOME="$PULSE_DIR" pulseaudio --system=no --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
    -n -F "$PULSE_DIR/default.pa" \
    --log-target=file:"$PULSE_DIR/pulse.log" >/dev/null 2>&1 &
  PULSE_PIDS+=($!)
}

start_pipewire_daemon() {
  local config="$PULSE_DIR/config/pipewire/pipewire.conf.d"
  mkdir -p "$config"
  # A quantum of at least 1024 frames, as the README recommends: below it a client on a busy machine
  # misses cycles of the graph now and then, and each miss costs a quantum of sound. 48 kHz for the
  # test that forces the graph to it (pw-metadata clock.force-rate).
  echo 'context.properties = { default.clock.rate = 44100 default.clock.allowed-rates = [ 44100 48000 ]' \
    'default.clock.min-quantum = 1024 }' >"$config/rate.conf"
  # WirePlumber links streams to sinks and wants a session bus: a private one.
  dbus-daemon --session --nofork --address="unix:path=$PULSE_DIR/bus" >/dev/null 2>&1 &
  PULSE_PIDS+=($!)
  local i
  for i in $(seq 50); do
    [ -S "$PULSE_DIR/bus" ] && break
    sleep 0.1
  done
  local program
  for program in pipewire wireplumber pipewire-pulse; do
    env HOME="$PULSE_DIR" XDG_RUNTIME_DIR="$PULSE_DIR/runtime" XDG_CONFIG_HOME="$PULSE_DIR/config" \
      XDG_STATE_HOME="$PULSE_DIR/state" DBUS_SESSION_BUS_ADDRESS="unix:path=$PULSE_DIR/bus" \
      "$program" >"$PULSE_DIR/$program.log" 2>&1 &
    PULSE_PIDS+=($!)
    sleep 0.5
  done
}

stop_pulse_server() {
  local pid i
  # Clients first, the core last.
  for ((i = ${#PULSE_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${PULSE_PIDS[i]}
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  PULSE_PIDS=()
  if [ -n "${PULSE_DIR:-}" ]; then
    rm -rf "$PULSE_DIR"
    PULSE_DIR=""
  fi
}
