#!/usr/bin/env python3
"""Every way of closing the real program from every situation a user can close it in, under a real
window manager (openbox) on Xvfb, with real boxes and dialogs: each run must end with status 0 within
5 s and leave its files written. The end of the desktop session comes from a real session manager
(session_manager.cpp, X Session Management Protocol): "save yourself" with shutdown, then "die".

Usage: e2e_close.py BUILD_DIR SOURCE_DIR [SESSION_MANAGER_PROGRAM]
Exit status 77 (skipped) when Xvfb, openbox, xdotool or a JACK server is missing; without the session
manager program the session's end is left out, and said so.
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_song_page import (BPM_OFFSET, PAGE_BUTTON, PRESET_TAB, ROW_Y, SONG_TAB, SongProgram,
                           record_of)
from e2e_window import SKIP, TITLE, Xvfb, check, jack_server_for, run, verdict

# Screen points at 96 ppi with the window's client area at 5, 5.
PRESET_LOAD = (130, 512)  # "Laden" on the preset page
LIMIT = 5.0
BOX = "^Taktolino$"
QUESTION = "^MP3_DATABASE_FILENAME$"
OPEN_DIALOG = "^Öffnen$"
SAVED_UNASKED = "Die geänderte Song-Tabelle wurde ohne Nachfrage gespeichert"


class Openbox:
    """The window manager a desktop would run: it decorates, focuses and closes the windows."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def __enter__(self):
        self.process = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env).stdout:
                return self
            time.sleep(0.1)
        raise RuntimeError("openbox did not start")

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)


class CloseProgram(SongProgram):
    def __init__(self, build_dir, display, jack, args=()):
        super().__init__(build_dir, display, jack_server=jack)
        self.args = list(args)
        # Only the test's own session manager, never the desktop's the test may run in.
        self.env.pop("SESSION_MANAGER", None)
        self.session = None

    def join_session(self, program):
        """Starts a session manager of its own and lets the program register with it."""
        self.session = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.session_line(5)
        if line.startswith("SESSION_MANAGER="):
            self.env["SESSION_MANAGER"] = line.split("=", 1)[1]
        self.session_log = []

    def session_line(self, timeout):
        ready, _, _ = select.select([self.session.stdout], [], [], timeout)
        return self.session.stdout.readline().strip() if ready else ""

    def session_until(self, wanted, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.session_line(max(0.0, deadline - time.monotonic()))
            if line:
                self.session_log.append(line)
            if line.startswith(wanted) or (not line and self.session.poll() is not None):
                return line.startswith(wanted)
        return False

    def end_session(self):
        self.session.stdin.write("end\n")
        self.session.stdin.flush()

    def cleanup(self):
        if self.session:
            if self.session.poll() is None:
                self.session.kill()
            self.session.wait()
        super().cleanup()

    def launch(self):
        super().launch(*self.args)


def tempo_of_song_7(p):
    table = p.read("bin", "TaktolinoSonglist.dbf") or b""
    seven = record_of(table, b"07")
    return table[seven + BPM_OFFSET:seven + BPM_OFFSET + 3] if seven is not None else None


class SongSetup:
    """A song table built once through the folder dialog, with tempo 400 stored for song 7; each run
    starts from a copy, and leaving row 7 writes back the corrected 300."""

    def __init__(self, build_dir, display, jack, root):
        self.music = os.path.join(root, "music")
        os.makedirs(self.music)
        for name in ("07 Title - Band.mp3", "03 Three.mp3"):
            open(os.path.join(self.music, name), "w").close()
        p = CloseProgram(build_dir, display, jack, ["--song-page"])
        try:
            p.launch()
            p.window = p.wait_for_window(TITLE)
            time.sleep(1.0)
            p.click(SONG_TAB)
            p.click(PAGE_BUTTON, wait=2.0)  # the folder dialog
            run("xdotool", "type", "--delay", "20", self.music, env=p.env)
            run("xdotool", "key", "Return", env=p.env)
            time.sleep(1.5)  # the table's question before it first orders its records
            run("xdotool", "key", "Return", env=p.env)
            time.sleep(1.0)
            p.process.send_signal(signal.SIGTERM)
            p.wait_exit()
            self.table = bytearray(p.read("bin", "TaktolinoSonglist.dbf") or b"")
            self.settings = p.read("bin", "taktolino.ini") or b""
        finally:
            p.cleanup()
        seven = record_of(self.table, b"07")
        self.ready = seven is not None
        if self.ready:
            self.table[seven + BPM_OFFSET:seven + BPM_OFFSET + 3] = b"400"

    def install(self, p):
        with open(os.path.join(p.bin, "TaktolinoSonglist.dbf"), "wb") as f:
            f.write(self.table)
        with open(os.path.join(p.bin, "taktolino.ini"), "wb") as f:
            f.write(self.settings)


# Situations: each brings a started program to where the way is tried, and says what must be written.
BROKEN_PRESETS = b"<?xml version=\"1.0\"?>\r\n<CONFIG><grid version=\"3\"><content><cells"


def idle(p, songs):
    p.launch()
    p.window = p.wait_for_window(TITLE)
    time.sleep(1.0)
    return p.window is not None


def box_at_start_up(p, songs):
    with open(os.path.join(p.work, "TaktolinoPresets.tkd"), "wb") as f:
        f.write(BROKEN_PRESETS)
    p.launch()
    p.window = p.wait_for_window(BOX)  # the window itself shows once the box is answered
    time.sleep(0.5)
    return p.window is not None


def changed_song_table(p, songs):
    songs.install(p)
    p.launch()
    p.window = p.wait_for_window(TITLE)
    if p.window is None:
        return False
    time.sleep(1.0)
    p.click(SONG_TAB)
    p.click(PAGE_BUTTON, wait=1.5)  # "Laden": the table exists, so it is read
    p.click((45, ROW_Y[7]))
    p.click((45, ROW_Y[3]))  # leaving row 7 writes its corrected tempo back
    p.click(PRESET_TAB)
    return True


def close_question_open(p, songs):
    if not changed_song_table(p, songs):
        return False
    p.click(PAGE_BUTTON, wait=0.3)  # "Beenden"
    return p.wait_for_window(QUESTION, timeout=5) is not None


def file_dialog_open(p, songs):
    if not idle(p, songs):
        return False
    p.click(PRESET_LOAD, wait=0.3)
    return p.wait_for_window(OPEN_DIALOG, timeout=5) is not None


def boxes_without_audio_output(p, songs):
    p.env["JACK_DEFAULT_SERVER"] = "taktolino-no-such-server"
    if not idle(p, songs):
        return False
    deadline = time.monotonic() + 5
    while len(p.windows_named(BOX)) < 2 and time.monotonic() < deadline:
        time.sleep(0.1)
    return len(p.windows_named(BOX)) == 2


# Ways in.
def send(signal_number):
    def way(p):
        p.process.send_signal(signal_number)
    return way


def end_of_session(p):
    p.end_session()


def close_box(p):
    run("xdotool", "windowactivate", "--sync", p.window, env=p.env)
    run("xdotool", "key", "alt+F4", env=p.env)  # openbox closes the active window


def beenden(p):
    p.click(PAGE_BUTTON, wait=0)


def answer_yes_when_asked(p):
    if p.wait_for_window(QUESTION, timeout=5):
        run("xdotool", "key", "Return", env=p.env)  # "Ja" is the default button


SIGNALS = [("SIGTERM", send(signal.SIGTERM)), ("SIGINT", send(signal.SIGINT)), ("SIGHUP", send(signal.SIGHUP))]
USER = [("close box", close_box), ("Beenden", beenden)]

# Each situation with the user's ways that reach it; the ways from outside reach every one.
SITUATIONS = [
    ("idle window", idle, USER, False),
    ("box at start-up (unreadable preset file)", box_at_start_up, [], False),
    ("song-table close question open", close_question_open, [], True),
    ("changed song table, no box", changed_song_table, USER, True),
    ("file dialog open", file_dialog_open, [], False),
    ("boxes open (no audio output)", boxes_without_audio_output, [], False),
]


def run_row(build_dir, display, jack, songs, situation, prepare, way_name, way, song, session_manager):
    args = ["--song-page"] if song else []
    p = CloseProgram(build_dir, display, jack, args)
    what = f"{situation} × {way_name}"
    try:
        if way is end_of_session:
            p.join_session(session_manager)
        reached = prepare(p, songs)
        if way is end_of_session:
            reached = check(p.session_until("registered", 5), f"{what}: the program joined the session") and reached
        if not check(reached, f"{what}: situation reached"):
            print(f"     standard error: {p.stderr()!r}", flush=True)
            return (situation, way_name, None, None, "")
        user_way = way_name in dict(USER)
        sent = time.monotonic()
        way(p)
        if user_way and song:
            answer_yes_when_asked(p)
        try:
            status = p.process.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - sent
        if not check(status == 0 and took < LIMIT, f"{what}: exit status 0 within {LIMIT:.0f} s ({status}, {took:.2f} s)"):
            print(f"     standard error: {p.stderr()!r}", flush=True)
        written = []
        settings = p.read("bin", "taktolino.ini")
        if check(settings is not None and b"[Settings]" in settings, f"{what}: settings written"):
            written.append("ini")
        presets = p.read("work", "TaktolinoPresets.tkd")
        if prepare is box_at_start_up:
            if check(presets == BROKEN_PRESETS, f"{what}: the unreadable preset file kept as it was"):
                written.append("tkd kept")
        elif check(presets is not None and b"<CONFIG>" in presets, f"{what}: preset list written"):
            written.append("tkd")
        if way is end_of_session:
            closed = p.session_until("closed", 5)
            ended = p.session.poll()
            check(closed, f"{what}: the session manager saw the program save and leave ({p.session_log}, "
                          f"session manager {'running' if ended is None else f'ended with {ended}'})")
        if song:
            if check(tempo_of_song_7(p) == b"300", f"{what}: the song table holds the changed tempo"):
                written.append("dbf")
            if not user_way:
                check(SAVED_UNASKED in p.stderr(), f"{what}: standard error says the table was saved")
        return (situation, way_name, status, took, " ".join(written))
    finally:
        p.cleanup()


def second_sigterm(build_dir, display, jack):
    """The first SIGTERM starts the close; a second one right after ends the process at once, by the
    default action if the close has not finished by then."""
    p = CloseProgram(build_dir, display, jack)
    try:
        if not check(idle(p, None), "second SIGTERM: window shown"):
            return
        p.process.send_signal(signal.SIGTERM)
        time.sleep(0.02)
        sent = time.monotonic()
        if p.process.poll() is None:
            p.process.send_signal(signal.SIGTERM)
        try:
            status = p.process.wait(timeout=1.0)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - sent
        check(status in (0, -signal.SIGTERM), f"second SIGTERM: the process ended within 1 s "
                                               f"(status {status}, {took:.3f} s after the second signal)")
        print(f"figure: second SIGTERM → status {status} after {took:.3f} s", flush=True)
    finally:
        p.cleanup()


def main():
    build_dir = os.path.abspath(sys.argv[1])
    session_manager = sys.argv[3] if len(sys.argv) > 3 else None
    jack = jack_server_for(("Xvfb", "openbox", "xdotool", "xprop"))
    if not jack:
        return SKIP
    ways_from_outside = SIGNALS[:]
    if session_manager and os.access(session_manager, os.X_OK):
        ways_from_outside.append(("session end", end_of_session))
    else:
        print("NOT RUN: the end of the desktop session (no session manager program given)")
    root = tempfile.mkdtemp(prefix="taktolino-e2e-close-")
    rows = []
    try:
        with Xvfb() as x, Openbox(x.display):
            songs = SongSetup(build_dir, x.display, jack, root)
            if not check(songs.ready, "the song table was built through the folder dialog"):
                return 1
            for situation, prepare, user_ways, song in SITUATIONS:
                for way_name, way in ways_from_outside + user_ways:
                    rows.append(run_row(build_dir, x.display, jack, songs, situation, prepare, way_name, way, song,
                                        session_manager))
            second_sigterm(build_dir, x.display, jack)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print("\nsituation | way | exit status | seconds | files written")
    for situation, way_name, status, took, written in rows:
        seconds = f"{took:.2f}" if took is not None else "-"
        print(f"{situation} | {way_name} | {status} | {seconds} | {written}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
