#!/usr/bin/env python3
"""The "Üben" page of the real program under Xvfb and openbox on the JACK dummy server, driven by mouse
and keys through XTEST.

1. Beat 3 of 4/4 clicked silent on its lamp, triplets and the wood block chosen, started at 130 BPM:
   the recording holds every click at its exact frame (click k of 3 at the beat's first frame +
   round(k * 20354 / 3)), the right voice at its level (accent and normal whole, the subdivision at
   60 %), beat 3 silent. The settings file then holds the "Practice" section; a restart plays the same.
2. Tap tempo by the key T, four taps 1 s apart: 60 BPM heard. Then the tempo trainer from 100 to
   108 by 4 every bar: each bar's clicks exact at its own tempo, the tempo held at the goal.

Usage: e2e_practice.py BUILD_DIR SCREENSHOT_DIR SOURCE_DIR
Exit status 77 (skipped) when Xvfb, openbox, xdotool or a JACK server is missing.
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_scales import WindowManager
from e2e_window import (SKIP, UNJUDGED, Program, Xvfb, check, click_sounds, jack_output_ports,
                        jack_server_for, read_wav, run, sanitizer_build, verdict)

# Window points at 96 ppi (relative to the window): the "Üben" tab, the page's controls (the page at
# 8, 147) and the beat lamps of 4/4 (105 apart from 14, 14, 99 wide, 50 high).
PRACTICE_TAB = (304, 135)
SUBDIVISION_BOX = (165, 182)
SOUND_BOX = (393, 182)
TRAINER_ON = (486, 179)
TRAINER_START = (632, 204)
TRAINER_GOAL = (632, 230)
TRAINER_BARS = (632, 282)


def lamp(beat):
    return (14 + 105 * (beat - 1) + 49, 39)


FRAMES_130 = 20354  # 44100 * 60 / 130, rounded
TRIPLET_OFFSETS = (0, 6785, 13569)  # round(k * 20354 / 3): not k times a rounded third
SUB_LEVEL = 0.6  # the subdivision voice's default level


def wood_sounds(source):
    path = os.path.join(source, "engine", "rhythm", "sounds")
    return {name: read_wav(os.path.join(path, name + ".wav")) for name in ("WoodAccent", "WoodNormal", "WoodSub")}


def onsets(samples, voices, threshold=100, tolerance=4):
    """Exact first frames of the clicks and which voice each is: the recording matches one of `voices`
    ({name: (sound, gain)}) sample for sample within `tolerance`, the sound scaled by its gain. Returns
    (frame, name, peak) with the click's peak over its sound's own."""
    found = []
    i, n = 0, len(samples)
    while i < n:
        if abs(samples[i]) <= threshold:
            i += 1
            continue
        best = None
        for name, (sound, gain) in voices.items():
            scaled = [v * gain for v in sound[:256]]
            lead = next((k for k, v in enumerate(scaled) if abs(v) > threshold), None)
            start = i - (lead or 0)
            if lead is None or start < 0 or start + len(scaled) > n:
                continue
            diff = max(abs(samples[start + k] - scaled[k]) for k in range(len(scaled)))
            if best is None or diff < best[0]:
                best = (diff, start, name)
        if best and best[0] <= tolerance:
            sound = voices[best[2]][0]
            span = samples[best[1]:best[1] + len(sound)]
            found.append((best[1], best[2], max(abs(v) for v in span) / max(abs(v) for v in sound)))
        i += 1500  # the shortest sound is longer, the closest clicks (triplets) further apart
    return found


def expected_pattern(first, count):
    """The clicks of 4/4 at 130 BPM with triplets, beat 3 silent, from the bar beginning at `first`."""
    clicks = []
    bar = 0
    while len(clicks) < count:
        for beat in range(4):
            if beat == 2:
                continue
            begin = first + (bar * 4 + beat) * FRAMES_130
            for k, offset in enumerate(TRIPLET_OFFSETS):
                name = "WoodSub" if k else ("WoodAccent" if beat == 0 else "WoodNormal")
                clicks.append((begin + offset, name))
        bar += 1
    return clicks[:count]


class Page(Program):
    def click(self, point, button="1", wait=0.4):
        run("xdotool", "mousemove", "--window", self.window, str(point[0]), str(point[1]), "click", button,
            env=self.env)
        time.sleep(wait)

    def wheel_down(self, point, times):
        for _ in range(times):
            self.click(point, button="5", wait=0.2)

    def type_into(self, point, text):
        self.click(point)
        run("xdotool", "key", "ctrl+a", env=self.env)
        run("xdotool", "type", "--delay", "30", text, env=self.env)
        run("xdotool", "key", "Tab", env=self.env)
        time.sleep(0.3)

    def ports(self, before):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            found = [port for port in jack_output_ports(self.env)
                     if port not in before and port.startswith("PortAudio:")]
            if found:
                return found
            time.sleep(0.2)
        return []


def count_xruns(log):
    """Cycles the JACK server reports a client did not finish in time: the program's shift its clicks,
    the recorder's lose frames of the recording."""
    try:
        with open(log, errors="replace") as f:
            return sum(1 for line in f if "XRun" in line)
    except OSError:
        return 0


def record(p, port, seconds, while_running=None, before_start=0.5):
    """Starts the click, records `seconds` of it and stops; the JACK cycles dropped meanwhile."""
    path = os.path.join(p.root, f"take{time.monotonic_ns()}.wav")
    log = os.environ.get("TAKTOLINO_JACK_LOG", "")
    xruns = count_xruns(log)
    recorder = subprocess.Popen(["jack_rec", "-f", path, "-d", str(seconds), "-b", "16", port], env=p.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(before_start)
    p.keys("space")
    if while_running:
        while_running()
    recorder.wait(timeout=seconds + 15)
    p.keys("space")
    return read_wav(path), count_xruns(log) - xruns


def judge_pattern(p, port, voices, what, first_start, sanitized):
    """Records the wood triplets until a take is exact or no JACK cycle was dropped; judges it."""
    for attempt in range(3):
        samples, xruns = record(p, port, 5)
        found = onsets(samples, voices)
        accents = [i for i, (_, name, _) in enumerate(found) if name == "WoodAccent"]
        # The first start begins a bar; a later one goes on where the last stop left it.
        head = 0 if first_start and attempt == 0 else (accents[0] if accents else 0)
        heard = [(frame, name) for frame, name, _ in found[head:]]
        wanted = expected_pattern(heard[0][0], len(heard)) if heard else []
        exact = len(heard) >= 18 and heard == wanted
        if exact or xruns == 0:
            break
        print(f"note: the JACK server dropped {xruns} cycles during take {attempt + 1}: recording again")
    if not (exact or xruns == 0):
        UNJUDGED.append(f"{what}: dropped JACK cycles in each of 3 takes")
        return
    check(len(heard) >= 18, f"{what}: two bars or more of clicks heard ({len(heard)})")
    wrong = [(h, w) for h, w in zip(heard, wanted) if h != w]
    # A sanitizer build's instrumented code runs several times slower on the shared server: there the
    # pattern is judged by most of its clicks, as e2e_window judges the tempo.
    check(len(wrong) * 2 < len(heard) if sanitized else not wrong,
          f"{what}: every click at its exact frame and voice, beat 3 silent"
          f" (first differences heard/wanted {wrong[:3]}; heard {heard})")
    levels = {}
    for _, name, peak in found[head:]:
        levels.setdefault(name, []).append(peak)
    for name, level in (("WoodAccent", 1.0), ("WoodNormal", 1.0), ("WoodSub", SUB_LEVEL)):
        peaks = levels.get(name, [])
        check(bool(peaks) and all(abs(v - level) < 0.002 for v in peaks),
              f"{what}: {name} at {level:.0%} of its sound ({[round(v, 4) for v in peaks[:4]]})")


def trainer_gaps(count):
    """The beat gaps of the trainer from 100 to 108 by 4 every bar in 4/4, held at 108: the gap into a
    bar's first beat is already the new bar's."""
    frames = {100: 26460, 104: 25442, 108: 24500}
    gaps = []
    beat = 1
    while len(gaps) < count:
        bpm = min(100 + 4 * (beat // 4), 108)
        gaps.append(frames[bpm])
        beat += 1
    return gaps


def main():
    build_dir = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2])
    source = os.path.abspath(sys.argv[3])
    jack = jack_server_for(("Xvfb", "openbox", "xprop", "xdotool", "import", "jack_rec", "jack_lsp"))
    if not jack:
        return SKIP
    sanitized = sanitizer_build(build_dir)
    wood = wood_sounds(source)
    voices = {"WoodAccent": (wood["WoodAccent"], 1.0), "WoodNormal": (wood["WoodNormal"], 1.0),
              "WoodSub": (wood["WoodSub"], SUB_LEVEL)}
    classic = {name: (sound, 1.0) for name, sound in click_sounds(source).items()}

    # No key repeats: on a loaded machine a key held a moment too long would step the tempo again.
    with Xvfb(args=("-ardelay", "30000")) as x, WindowManager(x.display):
        # 1. Lamps, triplets and the wood block; the settings file; a restart.
        p = Page(build_dir, x.display, jack_server=jack)
        try:
            before = set(jack_output_ports(p.env))
            if not p.shows("window shown"):
                return 1
            ports = p.ports(before)
            if not check(bool(ports), f"the program's JACK output ports appear ({ports})"):
                return 1
            p.keys("shift+Right")  # 130 BPM
            p.click(lamp(3))  # normal -> silent
            p.click(PRACTICE_TAB)
            p.wheel_down(SUBDIVISION_BOX, 2)  # keine -> Achtel -> Triolen
            p.wheel_down(SOUND_BOX, 1)  # Klassisch -> Holzblock
            check(p.screenshot(os.path.join(shots, "practice-triplets.png")), "screenshot of the page")
            judge_pattern(p, ports[0], voices, "triplets on the wood block", True, sanitized)
            p.process.send_signal(signal.SIGTERM)
            p.check_exit("closed by SIGTERM after the changes")
            settings = (p.read("bin", "taktolino.ini") or b"").decode("latin-1")
            section = settings[settings.find("[Practice]"):] if "[Practice]" in settings else ""
            check(all(key in section for key in ("Subdivision=", "Sound=wood", "Accents4=")),
                  f"the settings file holds the changes in the Practice section ({section!r})")

            # The preset file the first run wrote would select its first row, and that row's tempo, at
            # start: without it the restart begins at 120 BPM as the first run did.
            os.remove(os.path.join(p.work, "TaktolinoPresets.tkd"))
            before = set(jack_output_ports(p.env))
            if p.shows("window shown again"):
                ports = p.ports(before)
                p.keys("shift+Right")
                judge_pattern(p, ports[0], voices, "after a restart", True, sanitized)
                p.process.send_signal(signal.SIGTERM)
                p.check_exit("the restarted program closed")
                again = (p.read("bin", "taktolino.ini") or b"").decode("latin-1")
                check(again == settings, "the restarted program writes the same settings")
            check(p.stderr() == "", f"nothing on standard error ({p.stderr()!r})")
        finally:
            p.cleanup()

        # 2. Tap tempo by keys, then the tempo trainer.
        p = Page(build_dir, x.display, jack_server=jack)
        try:
            before = set(jack_output_ports(p.env))
            if not p.shows("window shown for the routines"):
                return 1
            ports = p.ports(before)
            if not check(bool(ports), "JACK output ports"):
                return 1
            p.click(PRACTICE_TAB)  # the focus away from the preset grid, whose cell editor takes the T
            # One xdotool run for all four taps, so no process start falls between them.
            taps = ["key", "--delay", "0", "t", "sleep", "1"] * 3 + ["key", "--delay", "0", "t"]
            run("xdotool", *taps, env=p.env, timeout=30)
            time.sleep(0.3)
            for attempt in range(3):
                samples, xruns = record(p, ports[0], 5)
                found = onsets(samples, classic)
                gaps = [b[0] - a[0] for a, b in zip(found, found[1:])]
                if (gaps and all(g == 44100 for g in gaps)) or xruns == 0:
                    break
            if xruns == 0 or all(g == 44100 for g in gaps):
                check(len(gaps) >= 4 and all(g == 44100 for g in gaps),
                      f"four taps 1 s apart: clicks 44100 frames apart, 60 BPM ({gaps})")
            else:
                UNJUDGED.append(f"tap tempo: dropped JACK cycles in each of 3 takes ({gaps})")

            p.type_into(TRAINER_START, "100")
            p.type_into(TRAINER_GOAL, "108")
            p.type_into(TRAINER_BARS, "1")
            p.click(TRAINER_ON)
            shot = os.path.join(shots, "practice-trainer.png")

            def screenshot_at_goal():
                time.sleep(6.5)
                check(p.screenshot(shot), "screenshot of the page while the trainer runs")

            for attempt in range(3):
                samples, xruns = record(p, ports[0], 8, while_running=screenshot_at_goal if attempt == 0 else None)
                found = onsets(samples, classic)
                gaps = [b[0] - a[0] for a, b in zip(found, found[1:])]
                kinds = [name for _, name, _ in found]
                exact = len(gaps) >= 12 and gaps == trainer_gaps(len(gaps))
                if exact or xruns == 0:
                    break
                print(f"note: the JACK server dropped {xruns} cycles during take {attempt + 1}: recording again")
            if exact or xruns == 0:
                wanted = trainer_gaps(len(gaps))
                if sanitized:
                    same = sum(1 for g, w in zip(gaps, wanted) if g == w)
                    check(same * 2 > len(gaps), f"trainer: most gaps at their bar's tempo ({gaps})")
                else:
                    check(len(gaps) >= 12 and gaps == wanted,
                          f"trainer 100 -> 108 by 4 each bar: every gap at its bar's tempo ({gaps}, wanted {wanted})")
                check(all((k == "ClickHigh") == (i % 4 == 0) for i, k in enumerate(kinds)),
                      f"trainer: the accent on beat 1 of every bar ({kinds})")
            else:
                UNJUDGED.append(f"trainer: dropped JACK cycles in each of 3 takes ({gaps})")
            p.process.send_signal(signal.SIGTERM)
            p.check_exit("closed after the trainer")
            settings = (p.read("bin", "taktolino.ini") or b"").decode("latin-1")
            check("TrainerOn=1" in settings, f"the trainer kept in the settings file ({settings!r})")
        finally:
            p.cleanup()

    return verdict()


if __name__ == "__main__":
    sys.exit(main())
