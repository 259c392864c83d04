#!/usr/bin/env python3
"""Generates the click sound sets besides the classic clicks (tools/make_click_sounds.py): for each set an
accent, a group-accent, a normal and a subdivision voice, as canonical stereo 16-bit 44.1 kHz WAVE files
(44-byte header, both channels alike). Deterministic: the noise comes from a fixed-seed generator, so a
rerun writes the same bytes. Run from the repository root; the output is committed under
engine/rhythm/sounds/.

Every voice sounds from its first frames on (no leading silence: the click's frame is its onset), ends with a
short raised-cosine fade to exact zero and lasts at most 1800 frames (41 ms), so that clicks stay apart
even as sixteenths at 250 BPM (2646 frames)."""
import math
import struct
import sys

RATE = 44100


class Noise:
    """A 32-bit linear congruential generator: white noise in [-1, 1), the same on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def frames(ms):
    return round(RATE * ms / 1000.0)


def fade_out(samples, length):
    """Raised-cosine fade over the last `length` frames, ending at zero."""
    n = len(samples)
    for i in range(length):
        samples[n - length + i] *= 0.5 * (1.0 + math.cos(math.pi * (i + 1) / length))
    return samples


def fade_in(samples, length):
    for i in range(min(length, len(samples))):
        samples[i] *= 0.5 * (1.0 - math.cos(math.pi * i / length))
    return samples


def damped(freq, tau_ms, n, phase=0.0):
    """A sine that decays exponentially with time constant tau."""
    tau = tau_ms / 1000.0
    return [math.exp(-i / RATE / tau) * math.sin(2 * math.pi * freq * i / RATE + phase) for i in range(n)]


def noise_burst(seed, tau_ms, n, highpass=True):
    """White noise under an exponential decay; the first difference tilts it towards the treble."""
    gen = Noise(seed)
    tau = tau_ms / 1000.0
    raw = [gen.next() for _ in range(n + 1)]
    white = [raw[i + 1] - raw[i] for i in range(n)] if highpass else raw[:n]
    return [math.exp(-i / RATE / tau) * white[i] for i in range(n)]


def mix_weighted(parts):
    n = max(len(p) for _, p in parts)
    out = [0.0] * n
    for weight, part in parts:
        for i, s in enumerate(part):
            out[i] += weight * s
    return out


def normalise(samples, peak):
    """Scales to the given peak (a fraction of full scale) and rounds to 16-bit values."""
    top = max(abs(s) for s in samples)
    return [round(s / top * peak * 32767) for s in samples]


def wave(values):
    data = struct.pack("<%dh" % (2 * len(values)), *[v for value in values for v in (value, value)])
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16)
    header += b"data" + struct.pack("<I", len(data))
    return header + data


# The classic set: accent and normal are ClickHigh and ClickLow themselves (of which the first buffer,
# 512 frames, sounds); its group accent lies between their pitches, its subdivision below, shorter.
def classic_burst(freq, n, full):
    s = [math.sin(2 * math.pi * freq * i / RATE) for i in range(n)]
    return fade_out(s, n - full)


# A dry wood block: two inharmonic modes of a struck bar and a breath of noise at the strike, gone
# within 40 ms.
def wood(f0, tau_ms, n, seed):
    body = mix_weighted([(1.0, damped(f0, tau_ms, n)), (0.45, damped(2.76 * f0, tau_ms * 0.5, n, 0.7)),
                         (0.25, noise_burst(seed, 0.35, n))])
    return fade_out(body, 300)


# Rim and stick: a sharp noise crack with the short ring of the rim and the drum's body under it.
def rim(seed, crack_ms, ring_hz, ring_ms, body_hz, body_ms, n):
    s = mix_weighted([(0.7, noise_burst(seed, crack_ms, n)), (1.0, damped(ring_hz, ring_ms, n)),
                      (0.8, damped(body_hz, body_ms, n, 1.1))])
    return fade_out(s, 250)


# A soft electronic beep: a pure sine with smooth attack and release.
def beep(freq, n):
    s = [math.sin(2 * math.pi * freq * i / RATE) for i in range(n)]
    return fade_out(fade_in(s, frames(3)), frames(10))


def one_pole(samples, hz):
    """First-order low-pass at `hz`."""
    a = 1.0 - math.exp(-2 * math.pi * hz / RATE)
    out, state = [], 0.0
    for s in samples:
        state += a * (s - state)
        out.append(state)
    return out


# A dry unpitched tick: a few milliseconds of noise, band-limited to the presence range (above 700 Hz,
# two poles at `top_hz`) where it cuts through without hiss, with no tone in it.
def tick(seed, tau_ms, n, top_hz):
    gen = Noise(seed)
    raw = [gen.next() for _ in range(n)]
    band = [r - low for r, low in zip(raw, one_pole(raw, 700.0))]
    band = one_pole(one_pole(band, top_hz), top_hz)
    tau = tau_ms / 1000.0
    return fade_out([math.exp(-i / RATE / tau) * band[i] for i in range(n)], 24)


SETS = {
    "Classic": {
        "Group": (classic_burst(2600.0, 512, 420), 1.0),
        "Sub": (classic_burst(1760.0, 256, 200), 1.0),
    },
    "Wood": {
        "Accent": (wood(1250.0, 6.0, frames(40), 11), 0.9),
        "Group": (wood(1050.0, 6.0, frames(40), 12), 0.9),
        "Normal": (wood(880.0, 6.0, frames(40), 13), 0.9),
        "Sub": (wood(1480.0, 3.0, frames(25), 14), 0.9),
    },
    "Rim": {
        "Accent": (rim(21, 2.0, 1730.0, 5.0, 520.0, 8.0, frames(35)), 0.9),
        "Group": (rim(22, 1.6, 1820.0, 4.0, 560.0, 6.0, frames(30)), 0.9),
        "Normal": (rim(23, 1.2, 1900.0, 3.0, 600.0, 4.0, frames(25)), 0.9),
        "Sub": (rim(24, 0.8, 2400.0, 2.0, 700.0, 2.5, frames(18)), 0.9),
    },
    "Beep": {
        "Accent": (beep(1760.0, frames(40)), 0.6),
        "Group": (beep(1320.0, frames(40)), 0.6),
        "Normal": (beep(880.0, frames(40)), 0.6),
        "Sub": (beep(660.0, frames(25)), 0.6),
    },
    "Tick": {
        "Accent": (tick(31, 0.7, frames(5), 7000.0), 1.0),
        "Group": (tick(32, 0.55, frames(4), 6000.0), 1.0),
        "Normal": (tick(33, 0.45, frames(3), 5000.0), 1.0),
        "Sub": (tick(34, 0.3, frames(2.5), 5000.0), 0.8),
    },
}


def main(out_dir):
    for set_name, voices in SETS.items():
        for voice, (samples, peak) in voices.items():
            with open(f"{out_dir}/{set_name}{voice}.wav", "wb") as f:
                f.write(wave(normalise(samples, peak)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "engine/rhythm/sounds")
