#!/usr/bin/env bash
# Installs the build into a temporary prefix as a packager or `make install PREFIX=…` would, checks the
# files the desktop needs, and starts the installed program from an unrelated current directory.
#   install_test.sh BUILD_DIR
set -uo pipefail
build_dir=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/taktolino-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install"
}

id=org.taktolino.Taktolino
share="$prefix/share"
[ -x "$prefix/bin/taktolino" ] || fail "no executable $prefix/bin/taktolino"
desktop="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"
for f in "$desktop" "$metainfo" "$share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -s "$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -s "$png" ]; then
    fail "missing $png"
  elif command -v identify >/dev/null; then
    got=$(identify -format '%wx%h' "$png")
    [ "$got" = "${size}x${size}" ] || fail "$png is $got, not ${size}x${size}"
  fi
done

# The entry starts the installed program by name and shows the icon installed with it.
grep -qx 'Name=Taktolino' "$desktop" || fail "desktop entry: Name"
grep -qx 'Exec=taktolino' "$desktop" || fail "desktop entry: Exec"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry: Icon"
grep -q '^Comment\[de\]=' "$desktop" || fail "desktop entry: German comment"
grep -q '^Categories=.*Audio;.*Music;' "$desktop" || fail "desktop entry: categories"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not installed: entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  # validate-tree also checks that the metainfo's launchable and icon exist in the installed tree.
  appstreamcli validate-tree --no-net "$prefix" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    fail "appstreamcli validate-tree"
  }
else
  echo "appstreamcli not installed: metainfo not validated"
fi

# Started from elsewhere, by name through PATH, as the desktop menu does.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 1
export PATH="$prefix/bin:$PATH"
version=$(taktolino --version) || fail "taktolino --version exited with $?"
[ "$version" = "Taktolino 0.25" ] || fail "taktolino --version printed '$version'"
if taktolino --render click.wav --bpm 120 --metre 4/4 --bars 1 >"$work/render.log" 2>&1; then
  [ "$(head -c 4 click.wav)" = RIFF ] || fail "--render wrote no WAVE file"
  # One bar at 120 BPM: 4 beats of 22050 frames, 4 bytes each, after the 44-byte header.
  size=$(stat -c %s click.wav)
  [ "$size" = $((44 + 4 * 22050 * 4)) ] || fail "--render wrote $size bytes"
else
  cat "$work/render.log"
  fail "taktolino --render"
fi

# The window itself, shown (offscreen unless a display is given) and closed by SIGTERM as a desktop
# session does.   run_window WHICH
run_window() {
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} taktolino >"$work/window.log" 2>&1 &
  local window=$! status=0
  sleep 4
  kill -0 "$window" 2>/dev/null || fail "$1: the window did not keep running"
  kill -TERM "$window" 2>/dev/null
  wait "$window" || status=$?
  [ "$status" -eq 0 ] || {
    cat "$work/window.log"
    fail "$1: the window exited with $status on SIGTERM"
  }
}

# An install is no portable copy, though its bin folder can be written (the user's under ~/.local,
# root's under /usr/local): the settings go into the configuration folder, nothing beside the program;
# the preset list into the current folder.
export XDG_CONFIG_HOME="$work/config"
run_window "installed"
[ -f "$XDG_CONFIG_HOME/taktolino/taktolino.ini" ] ||
  fail "the installed window wrote no settings into \$XDG_CONFIG_HOME/taktolino"
beside=$(ls -A "$prefix/bin" | tr '\n' ' ')
[ "$beside" = "taktolino " ] || fail "the installed window wrote beside the program: $beside"
[ -f TaktolinoPresets.tkd ] || fail "the installed window wrote no preset list into the current folder"

# The marker the user places beside the program makes the copy portable: the settings go there.
touch "$prefix/bin/taktolino.portable"
rm -rf "$XDG_CONFIG_HOME"
run_window "portable"
[ -f "$prefix/bin/taktolino.ini" ] || fail "the portable copy wrote no settings beside the program"
[ ! -e "$XDG_CONFIG_HOME/taktolino" ] ||
  fail "the portable copy wrote into \$XDG_CONFIG_HOME/taktolino: $(find "$XDG_CONFIG_HOME/taktolino")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed into $prefix: program, desktop entry, metainfo, icons; starts from another folder, window" \
  "included; settings in the configuration folder, beside the program once marked portable"
