#!/usr/bin/env python3
"""The README's timing section against the bench run it was written from (doc/bench.log), and the
script that writes it: each figure taken from its bench's output, "not measured" where a bench did not
run, and nothing outside the markers touched.

Usage: bench_readme_test.py SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FAILURES = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def timing_section(text):
    m = re.search(r"<!-- timing:begin.*?<!-- timing:end -->", text, re.DOTALL)
    return m.group(0) if m else None


def write(script, log_text, readme_text, work):
    log, readme = os.path.join(work, "bench.log"), os.path.join(work, "README.md")
    with open(log, "w") as f:
        f.write(log_text)
    with open(readme, "w") as f:
        f.write(readme_text)
    done = subprocess.run([sys.executable, "-B", script, log, readme], capture_output=True, text=True)
    with open(readme) as f:
        return done.returncode, f.read()


def without(log_text, bench):
    """The log as if `bench` had not run."""
    return re.sub(rf"^=== {bench}\n(?:(?!=== ).*\n)*", "", log_text, flags=re.MULTILINE)


def main():
    source = os.path.abspath(sys.argv[1])
    script = os.path.join(source, "tools", "bench_readme.py")
    with open(os.path.join(source, "doc", "bench.log")) as f:
        log = f.read()
    with open(os.path.join(source, "README.md")) as f:
        readme = f.read()
    committed = timing_section(readme)
    if not check(committed is not None, "README.md has the timing markers"):
        return 1

    with tempfile.TemporaryDirectory() as work:
        # The committed section is what the script writes from the committed log: nobody edited it by hand,
        # and the script still reads the benches' output as it was.
        status, again = write(script, log, readme, work)
        check(status == 0 and again == readme, "README.md's section is the one doc/bench.log gives")

        # Everything outside the markers stays as it was, also around an old section.
        begin, end = committed.splitlines()[0], committed.splitlines()[-1]
        frame = f"# Title\n\ntext before\n\n{begin}\nold figures\n{end}\n\ntext after\n"
        status, written = write(script, log, frame, work)
        section = timing_section(written) or ""
        check(status == 0 and written.replace(section, "X") == frame.replace(timing_section(frame), "X"),
              "only the part between the markers is replaced")
        check("old figures" not in written, "the old figures are gone")

        # Figures from the log, as printed there.
        soak = re.search(r"gaps off the beat\s+(\d+) of (\d+) \(max (\d+) frames\)", log)
        if check(soak is not None, "the committed log has the soak's gaps"):
            check(f"{soak.group(1)} of {soak.group(2)} click gaps off the beat, the largest error {soak.group(3)} frames"
                  in section, "the JACK row carries the soak's figures")
        lateness = re.findall(r"^\s*(\d+) \| (idle|busy)( RT)?\s*\| ours\s*\|\s*([-\d.]+)\s+([-\d.]+)", log, re.MULTILINE)
        check(bool(lateness) and all(f"p50 {p50} ms, p99 {p99} ms" in section for *_, p50, p99 in lateness),
              f"every timer-path row's p50 and p99 is in the section ({len(lateness)} rows)")

        # A bench that ran and measured gives figures in its rows; one that did not run gives "not
        # measured" there, and no figure is made up.
        # (bench, the start of its rows, a line its output has when it measured)
        table = [("bench_soak", "audio, JACK", "gaps off the beat "),
                 ("bench_midi_click", "MIDI click", "receiving port"),
                 ("bench_midi_jack_jitter", "MIDI onsets", " ours "),
                 ("bench_engine_tone", "PC-speaker tone", "|gap - beat| frames"),
                 ("bench_engine_timer_precision", "metronome thread", "| ours "),
                 ("bench_app_window", "lamp against click", "lamp after click"),
                 ("bench_engine_cost", "CPU", "klick, 120 BPM ")]
        for bench, row, figures in table:
            output = re.search(rf"^=== {bench}\n((?:(?!=== ).*\n)*)", log, re.MULTILINE)
            if check(output is not None, f"the committed log has {bench}") and figures in output.group(1):
                rows = [line for line in section.splitlines() if line.startswith(f"| {row}")]
                check(bool(rows) and not any("not measured" in line for line in rows), f"{bench} measured: {rows}")
            status, written = write(script, without(log, bench), frame, work)
            rows = [line for line in (timing_section(written) or "").splitlines() if line.startswith(f"| {row}")]
            check(status == 0 and len(rows) == 1 and rows[0].endswith("| not measured |"),
                  f"without {bench}: {rows}")

        # No markers: the README is left alone and the script says so.
        status, written = write(script, log, "# Title\n", work)
        check(status != 0 and written == "# Title\n", "without markers the script fails and writes nothing")

    print("FAILED: " + "; ".join(FAILURES) if FAILURES else "all passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
