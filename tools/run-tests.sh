#!/usr/bin/env bash
# Runs every test through CTest with a JACK dummy server up for the 'jack' tests.
set -uo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/jack-server.sh
source "$here/jack-server.sh"
start_jack_server
export QT_QPA_PLATFORM=offscreen
export TAKTOLINO_AUDIO_HOST=JACK
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 300
