#!/usr/bin/env bash
# Starts the program. Until the main window is there, demonstrates the engine by rendering a click track.
set -euo pipefail
build_dir=${1:-build}
out="${TMPDIR:-/tmp}/taktolino-demo.wav"
"$build_dir/app/taktolino" --render "$out" --bpm 120 --metre 4/4 --bars 4
echo "Rendered a 4-bar click track at 120 BPM in 4/4 to $out"
