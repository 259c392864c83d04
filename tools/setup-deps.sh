#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need. Idempotent and
# non-interactive; runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  portaudio19-dev libasound2-dev librtmidi-dev libjack-jackd2-dev jackd2
  libpugixml-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth sox x11-utils xdotool imagemagick openbox libsm-dev
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
  pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
  desktop-file-utils appstream librsvg2-bin
  dpkg-dev file lintian groff man-db
  klick linux-perf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo -E); fi
echo "Installing: ${missing[*]}"
# jackd2 asks whether to enable real-time scheduling; the tests run jackd without it.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${SUDO[@]}" debconf-set-selections
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
