#!/usr/bin/env python3
"""Writes the README's section "Wie genau? / How exact" from the output of one `make bench` run.

Usage: bench_readme.py BENCH_LOG [README]   (README.md beside this folder by default)

`make bench` keeps its output in build/bench.log; `make bench-readme` copies it to doc/bench.log, the
run the README shows, and calls this script on it. Only the part between the two marker lines is
replaced, so the figures always come from a real run of the benches of this tree. A figure that no
bench of the run measured is written as "not measured", never guessed.
"""
import os
import re
import sys

BEGIN = "<!-- timing:begin: written by tools/bench_readme.py from `make bench` output; edit the script -->"
END = "<!-- timing:end -->"
NOT_MEASURED = "not measured"


def sections(log):
    """The output of each bench program by its name, and the run's own header lines before them."""
    parts = {"": []}
    name = ""
    for line in log.splitlines():
        m = re.match(r"^=== (bench_\w+)$", line)
        if m:
            name = m.group(1)
            parts[name] = []
        else:
            parts[name].append(line)
    return {k: "\n".join(v) for k, v in parts.items()}


def find(pattern, text):
    return re.search(pattern, text or "", re.MULTILINE)


def audio_jack(soak):
    m = find(r"^Soak: (\d+) BPM in (\d+)/4 on the JACK dummy server for (\d+) s", soak)
    gaps = find(r"gaps off the beat\s+(\d+) of (\d+) \(max (\d+) frames\)", soak)
    xruns = find(r"xruns while clicking\s+JACK (\d+), PortAudio underflows (\d+)", soak)
    if not (m and gaps):
        return NOT_MEASURED
    bpm, beats, seconds = m.groups()
    off, total, worst = gaps.groups()
    text = (f"{off} of {total} click gaps off the beat, the largest error {worst} frames "
            f"({seconds} s at {bpm} BPM in {beats}/4")
    if xruns:
        text += f"; JACK xruns {xruns.group(1)}, PortAudio underflows {xruns.group(2)}"
    return text + ")"


def midi(click):
    rows = []
    for block in re.split(r"(?=^MIDI click at )", click or "", flags=re.MULTILINE):
        bpm = find(r"^MIDI click at (\d+) BPM", block)
        port = find(r"receiving port[^\n]*interval ([\d.]+) \.\. ([\d.]+) ms\n\s*lateness[^:]*: "
                    r"p50 ([-\d.]+) ms, p99 ([-\d.]+) ms, max ([-\d.]+) ms", block)
        if bpm and port:
            low, high, p50, p99, worst = port.groups()
            rows.append((f"MIDI click at {bpm.group(1)} BPM, at the receiving port (JACK)",
                         f"lateness against the beat grid p50 {p50} ms, p99 {p99} ms, max {worst} ms; "
                         f"intervals {low} to {high} ms"))
    return rows or [("MIDI click at the receiving port", NOT_MEASURED)]


def midi_frames(jitter):
    runs = {}
    for m in re.finditer(r"^\s*(RtMidi|ours)\s+(\d+) BPM\s+\d+ onsets \| gap error p50\s+[\d.]+ p99\s+([\d.]+) "
                         r"max\s+([\d.]+) \| onset jitter p50\s+[\d.]+ p99\s+([\d.]+) max\s+([\d.]+)",
                         jitter or "", re.MULTILINE):
        who, bpm, gap99, gap_max, jitter99, jitter_max = m.groups()
        runs.setdefault(bpm, {})[who] = (f"gaps off by p99 {gap99}, max {gap_max} frames, onsets off the beat "
                                         f"grid by p99 {jitter99}, max {jitter_max} frames")
    rows = []
    for bpm, by in runs.items():
        if "ours" in by:
            before = f"; through RtMidi's JACK output (the way before): {by['RtMidi']}" if "RtMidi" in by else ""
            rows.append((f"MIDI onsets at {bpm} BPM on JACK, in frames", by["ours"] + before))
    return rows or [("MIDI onsets on JACK, in frames", NOT_MEASURED)]


def speaker(tone):
    m = find(r"^Speaker tone in the stream, (\d+) BPM on the JACK dummy server for (\d+) s: (\d+) gaps", tone)
    spread = find(r"\|gap - beat\| frames\s+p50 ([\d.]+)\s+p99 ([\d.]+)\s+max ([\d.]+)", tone)
    if not (m and spread):
        skipped = find(r"^Speaker tone: (.*)$", tone)
        return NOT_MEASURED + (f" ({skipped.group(1)})" if skipped else "")
    bpm, seconds, gaps = m.groups()
    p50, p99, worst = spread.groups()
    return (f"gaps off the beat by p50 {p50}, p99 {p99}, max {worst} frames over {gaps} gaps "
            f"(the tone mixed into the stream, no PC speaker; {seconds} s at {bpm} BPM on JACK)")


def timer(precision):
    rows = []
    for m in re.finditer(r"^\s*(\d+) \| (idle|busy)( RT)?\s*\| ours\s*\|\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+) \|",
                         precision or "", re.MULTILINE):
        bpm, load, rt, p50, p99, worst = m.groups()
        where = ("a busy-loop thread beside it" if load == "busy" else "no load of its own") + (
            ", real-time" if rt else "")
        rows.append((f"metronome thread (MIDI, PC speaker) at {bpm} BPM, {where}",
                     f"lateness at the send point p50 {p50} ms, p99 {p99} ms, max {worst} ms"))
    return rows or [("metronome thread lateness", NOT_MEASURED)]


def lamp(window):
    m = find(r"^lamp after click[^,]*, (\d+) beats: p50 ([-\d.]+) ms, p99 ([-\d.]+) ms; the stream's output "
             r"latency ([-\d.]+) ms, so beyond it p50 ([-\d.]+) ms, p99 ([-\d.]+) ms", window)
    if not m:
        return NOT_MEASURED
    beats, p50, p99, latency, beyond50, beyond99 = m.groups()
    return (f"lamp after the click is heard: p50 {beyond50} ms, p99 {beyond99} ms (below 0: the lamp first); "
            f"after it is made: p50 {p50} ms, p99 {p99} ms, {latency} ms of it the stream's output latency "
            f"({beats} beats)")


def cpu(cost):
    medians = dict(re.findall(r"^(klick, 120 BPM|ours, [^|]*?|window, [^|]*?)\s*\|\s*([\d.]+) \[", cost or "", re.MULTILINE))
    if "klick, 120 BPM" not in medians:
        return [("CPU against klick", NOT_MEASURED)]
    klick = float(medians.pop("klick, 120 BPM"))
    rows = [("CPU, klick at 120 BPM (JACK)", f"{klick:.2f} % of one core")]
    for name, value in medians.items():
        ratio = f", {float(value) / klick:.2f} × klick" if klick > 0 else ""
        rows.append((f"CPU, {name.removeprefix('ours, ')}", f"{float(value):.2f} % of one core{ratio}"))
    return rows


def section(log):
    parts = sections(log)
    header = parts.get("", "")
    date = find(r"^bench run: (.*)$", header)
    machine = find(r"^machine: (.*)$", header)
    load = find(r"^load average at the start: (.*)$", header)
    soak = find(r"^Soak: .* for (\d+) s", parts.get("bench_soak"))
    rows = [("audio, JACK (dummy server)", audio_jack(parts.get("bench_soak"))),
            ("audio, PulseAudio", NOT_MEASURED),
            ("audio, PipeWire", NOT_MEASURED)]
    rows += midi(parts.get("bench_midi_click"))
    rows += midi_frames(parts.get("bench_midi_jack_jitter"))
    rows.append(("PC-speaker tone", speaker(parts.get("bench_engine_tone"))))
    rows += timer(parts.get("bench_engine_timer_precision"))
    rows.append(("lamp against click (window on JACK)", lamp(parts.get("bench_app_window"))))
    rows += cpu(parts.get("bench_engine_cost"))
    lines = [BEGIN,
             f"Measured on {date.group(1) if date else 'an unknown date'} on "
             f"{machine.group(1) if machine else 'an unknown machine'} (load average {load.group(1) if load else 'unknown'} "
             f"at the start) by `make bench`{f' (its soak ran {soak.group(1)} s)' if soak else ''}; "
             "`make bench-readme` writes this part anew from its output, kept in `doc/bench.log`.",
             "",
             "| what | measured |",
             "| --- | --- |"]
    lines += [f"| {what} | {figure} |" for what, figure in rows]
    lines.append(END)
    return "\n".join(lines)


def main():
    log_path = sys.argv[1]
    readme = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                 "README.md")
    with open(log_path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        print(f"{readme}: the marker lines are missing", file=sys.stderr)
        return 1
    text = text[:start] + section(log) + text[end + len(END):]
    with open(readme, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
