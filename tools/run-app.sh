#!/usr/bin/env bash
# Starts the metronome window from the build folder, a portable copy (taktolino.portable beside the
# executable): its settings file and song table stay there.
set -euo pipefail
build_dir=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No desktop session found (DISPLAY and WAYLAND_DISPLAY are unset): the window needs one." >&2
  echo "A click track can still be written without one: $build_dir/app/taktolino --render FILE.wav --bpm 120" >&2
  exit 1
fi
exec "$build_dir/app/taktolino"
