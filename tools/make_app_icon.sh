#!/usr/bin/env bash
# Draws the program's icon: a wooden pyramid metronome with its pendulum swung to one side and an
# orange accent lamp, as SVG and as PNG in the sizes the desktop's hicolor theme looks up. Run from the
# repository root; the output is committed under data/icons/ and installed by CMake. Needs
# rsvg-convert (librsvg2-bin).
set -euo pipefail
out=data/icons
mkdir -p "$out"
svg="$out/taktolino.svg"
cat >"$svg" <<'SVG'
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="wood" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#8a4b1f"/>
      <stop offset="0.55" stop-color="#c27a3a"/>
      <stop offset="1" stop-color="#7a3f17"/>
    </linearGradient>
    <linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#f6ead2"/>
      <stop offset="1" stop-color="#e2cfa8"/>
    </linearGradient>
  </defs>
  <!-- the body: a truncated pyramid on a plinth -->
  <path d="M104 20 H152 L206 220 H50 Z" fill="url(#wood)" stroke="#4a2410" stroke-width="6" stroke-linejoin="round"/>
  <rect x="38" y="216" width="180" height="24" rx="6" fill="#5a2d12" stroke="#3a1c0a" stroke-width="4"/>
  <!-- the scale behind the pendulum -->
  <path d="M114 44 H142 L176 196 H80 Z" fill="url(#face)" stroke="#4a2410" stroke-width="3"/>
  <g stroke="#6b4a2a" stroke-width="3" stroke-linecap="round">
    <line x1="128" y1="62" x2="128" y2="184"/>
    <line x1="118" y1="84" x2="138" y2="84"/>
    <line x1="114" y1="112" x2="142" y2="112"/>
    <line x1="110" y1="140" x2="146" y2="140"/>
    <line x1="106" y1="168" x2="150" y2="168"/>
  </g>
  <!-- the pendulum, swung out, with its sliding weight -->
  <g transform="rotate(24 128 190)">
    <line x1="128" y1="190" x2="128" y2="40" stroke="#2b2b2b" stroke-width="8" stroke-linecap="round"/>
    <path d="M112 84 H144 L138 112 H118 Z" fill="#d8d8d8" stroke="#2b2b2b" stroke-width="4" stroke-linejoin="round"/>
  </g>
  <circle cx="128" cy="190" r="9" fill="#2b2b2b"/>
  <!-- the accent lamp of beat one -->
  <circle cx="46" cy="52" r="28" fill="#ff8a1e" stroke="#8a3c00" stroke-width="6"/>
  <circle cx="37" cy="43" r="8" fill="#ffd9a8"/>
</svg>
SVG
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$out/taktolino-$size.png" "$svg"
done
echo "wrote $svg and PNG sizes to $out/"
