#!/usr/bin/env python3
"""The real program on a desktop at four scales, as a user with a scaled screen meets it.

Under Xvfb with openbox as the window manager, the program runs on the JACK dummy server at
QT_SCALE_FACTOR 1, 1.25, 1.5 and 2 (96, 120, 144 and 192 ppi), without native child windows, as a desktop
shows it. Screenshots of the stopped window, the running window, the settings page and the practice
page go to
SCREENSHOT_DIR/scale-<ppi>-<what>.png for a human look, and these are checked:
- the window's client area is the design size times the scale;
- the LED clock's face and the start/stop caption are drawn antialiased at the screen's resolution: many
  shades, and at 192 ppi not every 2 x 2 block of device pixels one colour, as in a 96-ppi picture
  doubled;
- the trackbar's tick marks leave the top panel's bevel alone: each bevel row is one colour under the
  trackbar as beside it.

Usage: e2e_scales.py BUILD_DIR SCREENSHOT_DIR
Exit status 77 (skipped) when Xvfb, openbox, xdotool, ImageMagick or a JACK server is missing.
"""
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import SKIP, Program, Xvfb, check, jack_server_for, run, verdict  # noqa: E402

SCALES = (("1", 96), ("1.25", 120), ("1.5", 144), ("2", 192))
# Design places in the window's logical pixels: the top panel, the clock and the start/stop button in it,
# the caption's middle part on the button and the button face's left column, the settings tab and the
# practice tab ("Üben") right of it.
TOP_PANEL = (6, 6, 698, 110)
CLOCK = (6 + 435, 6 + 8, 65, 65)
CAPTION = (6 + 508 + 20, 6 + 8 + 30, 118, 32)
FACE_COLUMN = 6 + 508 + 2
SETTINGS_TAB = (213, 135)
PRACTICE_TAB = (298, 135)
BEVEL = 6


class Shot:
    """A screenshot's pixels, read through ImageMagick."""

    def __init__(self, path):
        size = run("identify", "-format", "%w %h", path).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                   timeout=30).stdout

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.data[i:i + 3]

    def colours(self, left, top, width, height):
        return {self.at(x, y) for y in range(top, top + height) for x in range(left, left + width)}

    def mixed_blocks(self, left, top, width, height):
        """Blocks of 2 x 2 pixels from even coordinates that hold more than one colour."""
        count = 0
        for y in range(top & ~1, top + height - 1, 2):
            for x in range(left & ~1, left + width - 1, 2):
                if len({self.at(x, y), self.at(x + 1, y), self.at(x, y + 1), self.at(x + 1, y + 1)}) > 1:
                    count += 1
        return count


def device(v, scale):
    """The device pixel that covers the centre of logical pixel v."""
    return int((v + 0.5) * scale)


def edge(v, scale):
    """Where Qt puts a logical edge: rounded half up."""
    return int(v * scale + 0.5)


def device_rect(rect, scale):
    left, top, width, height = rect
    return (edge(left, scale), edge(top, scale), edge(left + width, scale) - edge(left, scale),
            edge(top + height, scale) - edge(top, scale))


class WindowManager:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def __enter__(self):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env).stdout:
                return self
            time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)


def client_size(p):
    out = run("xwininfo", "-id", p.window, env=p.env).stdout
    values = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    return int(values.get("Width", 0)), int(values.get("Height", 0))


def check_stopped(shot, ppi, scale):
    what = f"{ppi} ppi"
    left, top, width, height = device_rect(CLOCK, scale)
    shades = len(shot.colours(left, top, width, height))
    check(shades >= 40, f"{what}: the clock's face is antialiased ({shades} shades)")
    # The face's vertical gradient gives one colour per row; the caption's glyphs add their own shades.
    left, top, width, height = device_rect(CAPTION, scale)
    face = shot.colours(device(FACE_COLUMN, scale), top, 1, height)
    shades = len(shot.colours(left, top, width, height) - face)
    check(shades >= 20, f"{what}: the start/stop caption is antialiased ({shades} shades besides the face's)")
    if scale == 2:
        mixed = shot.mixed_blocks(*device_rect(CLOCK, scale))
        check(mixed >= 200, f"{what}: the clock is drawn at device resolution ({mixed} mixed 2 x 2 blocks)")
        mixed = shot.mixed_blocks(*device_rect(CAPTION, scale))
        check(mixed >= 100, f"{what}: the caption is drawn at device resolution ({mixed} mixed 2 x 2 blocks)")
    # The bottom bevel rows of the top panel, from its left bevel to its right one.
    panel_left, panel_top, panel_width, panel_height = TOP_PANEL
    xs = range(panel_left + BEVEL, panel_left + panel_width - BEVEL)
    uneven = []
    for line in range(1, BEVEL):
        y = device(panel_top + panel_height - line, scale)
        if len({shot.at(device(x, scale), y) for x in xs}) != 1:
            uneven.append(line)
    check(not uneven, f"{what}: the top panel's bottom bevel is untouched by the trackbar's ticks "
                      f"(uneven lines {uneven})")


def main():
    build_dir = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2])
    jack = jack_server_for(("Xvfb", "openbox", "xprop", "xdotool", "xwininfo", "import", "convert", "identify"))
    if not jack:
        return SKIP
    os.makedirs(shots, exist_ok=True)
    # Room for the window at twice its size, with the window manager's frame.
    with Xvfb("1920x1200") as x, WindowManager(x.display):
        for factor, ppi in SCALES:
            scale = float(factor)
            p = Program(build_dir, x.display, scale=factor, jack_server=jack)
            try:
                if not p.shows(f"window shown at {ppi} ppi under openbox"):
                    continue
                time.sleep(1.5)
                expected = (edge(801, scale), edge(531, scale))
                size = client_size(p)
                check(size == expected, f"{ppi} ppi: the window is {expected[0]} x {expected[1]} ({size})")
                stopped = os.path.join(shots, f"scale-{ppi}-stopped.png")
                if check(p.screenshot(stopped), f"{ppi} ppi: screenshot of the stopped window"):
                    check_stopped(Shot(stopped), ppi, scale)
                p.keys("space")
                time.sleep(1.3)
                check(p.screenshot(os.path.join(shots, f"scale-{ppi}-running.png")),
                      f"{ppi} ppi: screenshot while running")
                p.keys("space")
                for tab, what in ((SETTINGS_TAB, "settings"), (PRACTICE_TAB, "practice")):
                    tab_x, tab_y = (edge(v, scale) for v in tab)
                    run("xdotool", "mousemove", "--window", p.window, str(tab_x), str(tab_y), "click", "1",
                        env=p.env)
                    run("xdotool", "mousemove", "--window", p.window, str(size[0] - 5), str(size[1] - 5),
                        env=p.env)
                    time.sleep(0.8)
                    check(p.screenshot(os.path.join(shots, f"scale-{ppi}-{what}.png")),
                          f"{ppi} ppi: screenshot of the {what} page")
                p.process.send_signal(signal.SIGTERM)
                p.check_exit(f"{ppi} ppi: closed by SIGTERM")
                check(p.stderr() == "", f"{ppi} ppi: nothing on standard error ({p.stderr()!r})")
            finally:
                p.cleanup()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
