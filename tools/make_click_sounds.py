#!/usr/bin/env python3
"""Generates the two click sounds: canonical stereo 16-bit 44.1 kHz WAVE files, a sine burst at full
scale for about 700 frames, then a raised-cosine fade to zero. Run from the repository root; the output
is committed under engine/resources/."""
import math
import struct
import sys

RATE = 44100
FULL_FRAMES = 700


def burst(frequency, frames):
    samples = []
    for n in range(frames):
        gain = 1.0
        if n >= FULL_FRAMES:
            gain = 0.5 * (1.0 + math.cos(math.pi * (n - FULL_FRAMES) / (frames - 1 - FULL_FRAMES)))
        value = round(32767 * gain * math.sin(2 * math.pi * frequency * n / RATE))
        samples += [value, value]
    return struct.pack("<%dh" % len(samples), *samples)


def wave(data):
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16)
    header += b"data" + struct.pack("<I", len(data))
    return header + data


def main(out_dir):
    for name, frequency, frames in (("ClickHigh", 3000.0, 883), ("ClickLow", 2222.0, 873)):
        with open(f"{out_dir}/{name}.wav", "wb") as f:
            f.write(wave(burst(frequency, frames)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "engine/resources")
