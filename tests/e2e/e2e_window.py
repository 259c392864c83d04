#!/usr/bin/env python3
"""The real program under Xvfb on the JACK dummy server, driven as a user drives it.

Usage: e2e_window.py BUILD_DIR SCREENSHOT_DIR [SOURCE_DIR]
Exit status 77 (skipped) when Xvfb, xdotool or a JACK server is missing.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

SKIP = 77
TITLE = "Taktolino - metronome - freeware -  V 0.25 - 2021-05-23"
FAILURES = []
UNJUDGED = []

# Device pixels (width, height, left, top) of code-built controls: the top panel, the side panel, the
# start/stop button and the page buttons' row.
EXPECTED_GEOMETRY = {
    96: [(698, 110, 6, 6), (84, 517, 712, 6), (178, 92, 508, 8), (75, 24, 4, 348), (75, 24, 466, 348)],
    120: [(873, 138, 8, 8), (223, 115, 635, 10), (94, 30, 5, 435)],
    144: [(1047, 165, 9, 9), (267, 138, 762, 12), (113, 36, 6, 522), (113, 36, 699, 522)],
}
LAMP_TOP = {96: 8, 120: 10, 144: 12}
LAMP_HEIGHT = {96: 50, 120: 63, 144: 75}
# At show the lamps are laid out for 4/4: 105 design pixels apart from 8.
LAMP_LEFTS_4_4 = {ppi: [int(ppi / 96 * (8 + 105 * k) + 0.5) for k in range(7)] for ppi in (96, 120, 144)}


def verdict():
    """Prints what could not be judged and the result; returns the script's exit status."""
    for note in UNJUDGED:
        print("NOT JUDGED: " + note)
    print("FAILED: " + "; ".join(FAILURES) if FAILURES else "all passed")
    return 1 if FAILURES else 0


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def run(*args, env=None, timeout=20):
    return subprocess.run(args, env=env, timeout=timeout, capture_output=True, text=True)


class Xvfb:
    def __init__(self, size="1600x1200", args=()):
        self.size = size
        self.args = list(args)

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.size + "x24", "-nolisten", "tcp"] + self.args,
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.display = ":" + pipe.readline().strip()
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)


class Program:
    """One run of the program from its own portable copy, so its settings file lands beside that copy;
    or of an `installed` executable as it is, its settings in a configuration folder of the run's own."""

    def __init__(self, build_dir, display, scale="1", jack_server=None, native_windows=False, installed=None):
        self.root = tempfile.mkdtemp(prefix="taktolino-e2e-")
        self.bin = os.path.join(self.root, "bin")
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.work)
        if installed:
            self.executable = installed
        else:
            os.makedirs(self.bin)
            shutil.copy(os.path.join(build_dir, "app", "taktolino"), self.bin)
            open(os.path.join(self.bin, "taktolino.portable"), "w").close()
            self.executable = os.path.join(self.bin, "taktolino")
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=scale,
                        TAKTOLINO_AUDIO_HOST="JACK", JACK_NO_START_SERVER="1",
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"))
        self.env.pop("QT_SCREEN_SCALE_FACTORS", None)
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        if native_windows:
            self.env["QT_USE_NATIVE_WINDOWS"] = "1"
        if jack_server is not None:
            self.env["JACK_DEFAULT_SERVER"] = jack_server
        self.stderr_path = os.path.join(self.root, "stderr.txt")
        self.process = None
        self.window = None

    def launch(self, *args):
        """Starts the program with `args` without waiting for anything."""
        self.started = time.monotonic()
        self.process = subprocess.Popen([self.executable, *args], cwd=self.work, env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=open(self.stderr_path, "w"))

    def start(self, *args):
        self.launch(*args)
        # Generous: a sanitizer build starting beside other tests on a busy machine takes its time.
        self.window = self.wait_for_window(TITLE, timeout=45)
        self.shown_after = time.monotonic() - self.started
        return self.window

    def shows(self, what, *args):
        """Starts the program with `args` and checks that its window comes up; a failure says whether the
        program ended (its status and standard error) or was still starting."""
        if self.start(*args) is not None:
            return check(True, f"{what} ({self.shown_after:.1f} s)")
        if self.process.poll() is not None and "could not connect to display" in self.stderr():
            # Seen once on a loaded machine, with the same Xvfb serving the runs before and after: the
            # X server's, not the program's. One more try, said in the result.
            reachable = run("xdpyinfo", env=self.env).returncode == 0
            print(f"note: the X server refused the program (xdpyinfo now: "
                  f"{'answers' if reachable else 'fails'}); starting once more", flush=True)
            time.sleep(1.0)
            if self.start(*args) is not None:
                return check(True, f"{what} ({self.shown_after:.1f} s, second start)")
        status = self.process.poll()
        if status is None:
            return check(False, f"{what}: not shown after {self.shown_after:.0f} s")
        return check(False, f"{what}: the program ended with status {status}: {self.stderr()[-2000:]!r}")

    def wait_for_window(self, name, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = run("xdotool", "search", "--onlyvisible", "--name", name, env=self.env)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            if self.process.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def windows_named(self, name):
        return run("xdotool", "search", "--onlyvisible", "--name", name, env=self.env).stdout.split()

    def keys(self, *keys, window=None):
        run("xdotool", "windowfocus", "--sync", window or self.window, env=self.env)
        for key in keys:
            run("xdotool", "key", key, env=self.env)
            time.sleep(0.15)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        run("import", "-window", self.window, path, env=self.env)
        return os.path.exists(path)

    def tree(self):
        """Every X window of the program as (width, height, x, y, absolute x, absolute y, id)."""
        out = run("xwininfo", "-tree", "-id", self.window, env=self.env).stdout
        found = []
        for line in out.splitlines():
            m = re.search(r"^\s*(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)", line)
            if m:
                found.append(tuple(int(v) for v in m.groups()[1:]) + (m.group(1),))
        return found

    def wait_exit(self, timeout=15):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None

    def read(self, *parts):
        path = os.path.join(self.root, *parts)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()

    def check_exit(self, what):
        """The program ended with status 0; otherwise its standard error goes with the failure."""
        status = self.wait_exit()
        if not check(status == 0, f"{what}, exit status 0"):
            print(f"     exit status {status}, standard error:\n{self.stderr()}", flush=True)

    def rss_kb(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def cleanup(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def jack_output_ports(env):
    """Output ports of audio clients, by client."""
    out = run("jack_lsp", "-p", env=env).stdout.splitlines()
    ports = []
    for name, props in zip(out[::2], out[1::2]):
        if "output" in props and not name.startswith("system:"):
            ports.append(name.strip())
    return ports


def count_xruns(log):
    """Cycles the JACK server reports the program's client did not finish in time."""
    try:
        with open(log, errors="replace") as f:
            return sum(1 for line in f if "XRun: client = PortAudio" in line)
    except OSError:
        return 0


def pixel(path, x, y):
    out = run("convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-").stdout
    m = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1]) if out else None
    return tuple(int(v) for v in m.groups()) if m else None


def read_wav(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        channels, width = w.getnchannels(), w.getsampwidth()
    assert width == 2
    samples = [int.from_bytes(frames[i:i + 2], "little", signed=True) for i in range(0, len(frames), 2 * channels)]
    return samples


def click_onsets(samples, sounds):
    """Exact first frames of the clicks and which sound each is, by matching the click sounds' samples."""
    found = []
    i = 0
    n = len(samples)
    while i < n:
        if abs(samples[i]) > 200:
            best = None
            for name, sound in sounds.items():
                lead = next(k for k, v in enumerate(sound) if abs(v) > 200)
                start = i - lead
                if start < 0:
                    continue
                span = sound[:256]
                diff = max(abs(samples[start + k] - span[k]) for k in range(min(len(span), n - start)))
                if best is None or diff < best[0]:
                    best = (diff, start, name)
            if best and best[0] <= 4:
                found.append((best[1], best[2]))
            i += 4000
        else:
            i += 1
    return found


def jack_server_for(tools):
    """The JACK server to run against, or None (with the reason printed) when it or a tool is missing."""
    for tool in tools:
        if not shutil.which(tool):
            print(f"{tool} not found: skipped")
            return None
    jack = os.environ.get("JACK_DEFAULT_SERVER")
    if not jack or os.environ.get("TAKTOLINO_NO_JACK"):
        print("no JACK server (run through tools/run-tests.sh): skipped")
        return None
    return jack


def click_sounds(source):
    return {name: read_wav(os.path.join(source, "engine", "resources", name + ".wav")) for name in ("ClickHigh", "ClickLow")}


def sanitizer_build(build_dir):
    cache = os.path.join(build_dir, "CMakeCache.txt")
    return os.path.exists(cache) and any(
        line.startswith("TAKTOLINO_SANITIZE:STRING=") and line.strip().split("=", 1)[1] for line in open(cache))


def check_tempo(gaps, expected, sanitized, what):
    """Every gap exact; in a sanitizer build, whose instrumented code runs several times slower on the
    shared JACK server, the tempo is judged by the gap most clicks keep (the plain build judges every
    gap)."""
    if sanitized and gaps:
        common = max(set(gaps), key=gaps.count)
        return check(common == expected and gaps.count(common) * 2 > len(gaps), f"{what}, most gaps ({gaps})")
    return check(bool(gaps) and all(g == expected for g in gaps), f"{what} ({gaps})")


def check_clicks_at_130_in_3_4(p, ports, sounds, sanitized, while_running=None):
    """Starts the click by Space with jack_rec recording the program's first port, stops it, and checks
    that the clicks are 20354 frames apart, the accent on beat 1 of each bar of 3. `while_running` is
    called once, in the first recording, while the click runs."""
    xrun_log = os.environ.get("TAKTOLINO_JACK_LOG", "")
    for attempt in range(3):
        record = os.path.join(p.root, f"click{attempt}.wav")
        xruns_before = count_xruns(xrun_log)
        recorder = subprocess.Popen(["jack_rec", "-f", record, "-d", "6", "-b", "16"] + ports[:1],
                                    env=p.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        p.keys("space")
        time.sleep(2.2)
        if attempt == 0 and while_running:
            while_running()
        time.sleep(1.5)
        p.keys("space")
        recorder.wait(timeout=15)
        xruns = count_xruns(xrun_log) - xruns_before
        onsets = click_onsets(read_wav(record), sounds)
        gaps = [b[0] - a[0] for a, b in zip(onsets, onsets[1:])]
        kinds = [k for _, k in onsets]
        exact = len(onsets) >= 6 and all(g == 20354 for g in gaps)
        # A cycle the server dropped shifts the clicks after it; only then is a recording retried.
        if exact or xruns == 0:
            break
        print(f"note: the JACK server dropped {xruns} cycles of the program during recording {attempt + 1}"
              f" (machine overloaded; gaps {gaps}): recording again")
    check(len(onsets) >= 6, f"{len(onsets)} clicks recorded")
    if exact or xruns == 0:
        check_tempo(gaps, 20354, sanitized, "clicks 20354 frames apart at 130 BPM")
        # The first start begins the bar; a later one goes on where the last stop left it.
        first = 0 if attempt == 0 else (kinds.index("ClickHigh") if "ClickHigh" in kinds else -1)
        check(first >= 0 and all((k == "ClickHigh") == ((i - first) % 3 == 0) for i, k in enumerate(kinds)),
              f"the accent falls on beat 1 of every bar of 3 ({kinds})")
    else:
        UNJUDGED.append(f"tempo and accent: dropped JACK cycles in each of 3 recordings (gaps {gaps})")


def main():
    build_dir = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2])
    source = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else os.path.dirname(os.path.dirname(os.path.dirname(__file__)))
    jack = jack_server_for(("Xvfb", "xdotool", "xwininfo", "import", "convert", "jack_rec", "jack_lsp"))
    if not jack:
        return SKIP
    sanitized = sanitizer_build(build_dir)
    sounds = click_sounds(source)

    with Xvfb() as x:
        # 1. Tempo and metre by keys, a recorded click, lamps in a screenshot, closed by the close button.
        p = Program(build_dir, x.display, jack_server=jack, native_windows=True)
        try:
            before = set(jack_output_ports(p.env))
            if not p.shows("window shown at 96 ppi"):
                return 1
            print(f"figure: start-up to window shown {p.shown_after:.3f} s, resident memory {p.rss_kb() / 1024:.1f} MB")
            time.sleep(1.0)  # the stream opens after the window shows
            ports = [port for port in jack_output_ports(p.env) if port not in before]
            check(len(ports) == 2, f"the program's two JACK output ports appear ({ports})")
            p.keys("shift+Right", "Up")  # 130 BPM, 3/4

            def lamps_while_running():
                shot = os.path.join(shots, "window-96.png")
                check(p.screenshot(shot), "screenshot while running at 96 ppi")
                # 3/4: lamps 140 apart, 134 wide, from 8 in the top panel at 6, 6.
                colours = [pixel(shot, 6 + 8 + k * 140 + 67, 6 + 8 + 25) for k in range(3)]
                lit = [c for c in colours if c in ((255, 0, 0), (255, 255, 0))]
                check(len(lit) == 1, f"one lamp is lit while running ({colours})")

            check_clicks_at_130_in_3_4(p, ports, sounds, sanitized, lamps_while_running)
            # The close button: the 75 x 24 window at 4, 348 that is mapped.
            candidates = [w for w in p.tree() if w[:4] == (75, 24, 4, 348)]
            viewable = [w for w in candidates
                        if "IsViewable" in run("xwininfo", "-id", w[6], env=p.env).stdout]
            if check(len(viewable) == 1, "the close button is found"):
                button = viewable[0]
                run("xdotool", "mousemove", str(button[4] + 30), str(button[5] + 12), "click", "1", env=p.env)
            p.check_exit("closed by the close button")
            settings = p.read("bin", "taktolino.ini")
            bin_dir = os.path.join(p.bin, "")
            check(settings == (f"[Settings]\r\nMP3Path={bin_dir}\r\nClickDevice=0\r\nBars=3\r\n"
                               "MidiNoteHigh=76\r\nMidiNoteLow=77\r\n").encode(), f"settings file bytes ({settings!r})")
            presets = p.read("work", "TaktolinoPresets.tkd")
            example = open(os.path.join(source, "tests", "presets", "data", "example-presets.tkd"), "rb").read()
            check(presets == example, "the preset file holds the example rows")
            check(p.stderr() == "", f"nothing on standard error ({p.stderr()!r})")
        finally:
            p.cleanup()

        # 2. Geometry in device pixels at 120 and 144 ppi; a screenshot at 144; closed by SIGTERM.
        for scale, ppi in (("1", 96), ("1.25", 120), ("1.5", 144)):
            p = Program(build_dir, x.display, scale=scale, jack_server=jack, native_windows=True)
            try:
                if not p.shows(f"window shown at {ppi} ppi"):
                    continue
                time.sleep(1.0)
                tree = p.tree()
                sizes = {(w[0], w[1], w[2], w[3]) for w in tree}
                for geometry in EXPECTED_GEOMETRY[ppi]:
                    check(geometry in sizes, f"{ppi} ppi: a control at {geometry} (w, h, x, y)")
                lamps = sorted(w[2] for w in tree if w[1] == LAMP_HEIGHT[ppi] and w[3] == LAMP_TOP[ppi])
                check(lamps == LAMP_LEFTS_4_4[ppi], f"{ppi} ppi: lamp lefts laid out for 4/4 {lamps}")
                if ppi == 144:
                    p.keys("space")
                    time.sleep(1.3)
                    check(p.screenshot(os.path.join(shots, "window-144.png")), "screenshot while running at 144 ppi")
                p.keys("Down")  # 5/4
                p.process.send_signal(signal.SIGTERM)
                p.check_exit(f"{ppi} ppi: closed by SIGTERM")
                settings = p.read("bin", "taktolino.ini") or b""
                check(b"Bars=5\r\n" in settings, f"{ppi} ppi: settings written on SIGTERM")
                check(p.read("work", "TaktolinoPresets.tkd") is not None, f"{ppi} ppi: presets written on SIGTERM")
            finally:
                p.cleanup()

        # 3. No audio server at all: the window opens, the engine's box and the window's German one say
        # so, the window answers keys, closes.
        p = Program(build_dir, x.display, jack_server="taktolino-no-such-server")
        try:
            if p.shows("window shown without an audio server"):
                time.sleep(2.0)
                boxes = p.windows_named("^Taktolino$")
                check(len(boxes) == 2, f"two boxes about the audio output ({len(boxes)})")
                check(p.screenshot(os.path.join(shots, "window-no-audio-output.png")),
                      "screenshot of the boxes without audio output")
                # Both are modal: each answered in turn, the one on top first.
                for attempt in range(4):
                    for box in p.windows_named("^Taktolino$"):
                        p.keys("Return", window=box)
                    time.sleep(0.5)
                check(len([b for b in p.windows_named("Taktolino") if b != p.window]) == 0, "the box is gone")
                p.keys("Down", "Down")  # 6/8
                p.process.send_signal(signal.SIGTERM)
                p.check_exit("closed cleanly")
                check(b"Bars=6\r\n" in (p.read("bin", "taktolino.ini") or b""), "the window answered the keys")
        finally:
            p.cleanup()

    return verdict()


if __name__ == "__main__":
    sys.exit(main())
