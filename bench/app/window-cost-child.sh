#!/usr/bin/env bash
# The real window for the cost bench (bench_engine_cost): a portable copy of the program under an Xvfb of
# its own on the JACK server in JACK_DEFAULT_SERVER, at its default 120 BPM, clicking (running) or not
# (stopped). Prints "measure <pid>" (the program, which the bench samples), "xserver <pid>" and "ready",
# then waits for SIGTERM and takes everything down.
#   window-cost-child.sh PROGRAM running|stopped
set -u
program=$1 mode=$2
root=$(mktemp -d "${TMPDIR:-/tmp}/taktolino-cost.XXXXXX")
mkdir -p "$root/bin" "$root/work" "$root/config" "$root/runtime"
chmod 700 "$root/runtime"
cp "$program" "$root/bin/taktolino"
touch "$root/bin/taktolino.portable"
exec 3>"$root/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$root/display")" QT_QPA_PLATFORM=xcb TAKTOLINO_AUDIO_HOST=JACK JACK_NO_START_SERVER=1 \
  XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
(cd "$root/work" && exec "$root/bin/taktolino" >/dev/null 2>"$root/stderr.txt") &
app=$!
sleeper=""
finish() {
  [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$root"
  exit 0
}
trap finish TERM INT
window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name "Taktolino" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window" >&2; finish; }
sleep 1
if [ "$mode" = running ]; then
  xdotool windowfocus --sync "$window" >/dev/null 2>&1
  xdotool key space >/dev/null 2>&1
fi
echo "measure $app"
echo "xserver $xvfb"
echo "ready"
while :; do
  sleep 3600 &
  sleeper=$!
  wait "$sleeper"
done
