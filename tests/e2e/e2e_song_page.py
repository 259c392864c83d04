#!/usr/bin/env python3
"""The song page of the real program under Xvfb on the JACK dummy server (option --song-page).

A first run chooses a folder and builds the song table; the table then gets a tempo of 400 for song 7.
A second run loads, selects row 7 (heard at 250 BPM, the trackbar's top), leaves it (the tempo cell
is corrected to 300 and written back) and closes answering Yes: the table file holds 300.

Usage: e2e_song_page.py BUILD_DIR SOURCE_DIR
Exit status 77 (skipped) when Xvfb, xdotool or a JACK server is missing.
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import (SKIP, TITLE, Program, Xvfb, check, check_tempo, click_onsets, click_sounds,
                        count_xruns, jack_output_ports, jack_server_for, read_wav, run, sanitizer_build,
                        verdict)

HEADER_LENGTH = 161
RECORD_LENGTH = 263
BPM_OFFSET = 1 + 2  # after the deletion flag and the number
# Screen points at 96 ppi, the window at 5, 5.
SONG_TAB = (350, 140)  # right of the "Üben" tab
PRESET_TAB = (84, 140)
PAGE_BUTTON = (50, 512)  # "Laden" on the song page, "Beenden" on the preset page
ROW_Y = {3: 284, 7: 380}


class SongProgram(Program):
    def click(self, point, wait=0.8):
        run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1", env=self.env)
        time.sleep(wait)


def record_of(table, number):
    count = int.from_bytes(table[4:8], "little")
    for r in range(count):
        start = HEADER_LENGTH + r * RECORD_LENGTH
        if table[start + 1:start + 3] == number:
            return start
    return None


def main():
    build_dir = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2])
    jack = jack_server_for(("Xvfb", "xdotool", "jack_rec", "jack_lsp"))
    if not jack:
        return SKIP
    sounds = click_sounds(source)

    with Xvfb() as x:
        p = SongProgram(build_dir, x.display, jack_server=jack)
        try:
            music = os.path.join(p.root, "music")
            os.makedirs(os.path.join(music, "live"))
            for name in ("07 Title - Band.mp3", "03 Three.mp3", os.path.join("live", "07 Title - Band.mp3")):
                open(os.path.join(music, name), "w").close()
            table_path = os.path.join(p.bin, "TaktolinoSonglist.dbf")

            # 1. Choose the folder: the table is built.
            if not p.shows("window shown with --song-page", "--song-page"):
                return 1
            time.sleep(1.0)
            p.click(SONG_TAB)
            p.click(PAGE_BUTTON, wait=2.0)  # the folder dialog
            run("xdotool", "type", "--delay", "20", music, env=p.env)
            run("xdotool", "key", "Return", env=p.env)
            time.sleep(1.5)  # the table's question before it first orders its records
            run("xdotool", "key", "Return", env=p.env)
            time.sleep(1.0)
            p.process.send_signal(signal.SIGTERM)
            p.check_exit("first run closed")
            table = p.read("bin", "TaktolinoSonglist.dbf") or b""
            # The file in "live" has the name of one already recorded: it gets no record of its own.
            check(len(table) == 162 + 2 * RECORD_LENGTH, f"the table holds two records ({len(table)} bytes)")
            seven = record_of(table, b"07")
            if not check(seven is not None, "song 7 has a record"):
                return 1
            with open(table_path, "r+b") as f:
                f.seek(seven + BPM_OFFSET)
                f.write(b"400")

            # 2. Load, select row 7, hear it, leave it, close answering Yes.
            before = set(jack_output_ports(p.env))
            if not p.shows("window shown again", "--song-page"):
                return 1
            time.sleep(1.5)
            ports = [port for port in jack_output_ports(p.env) if port not in before]
            p.click(SONG_TAB)
            p.click(PAGE_BUTTON, wait=1.5)
            p.click((45, ROW_Y[7]))
            record = os.path.join(p.root, "song.wav")
            xrun_log = os.environ.get("TAKTOLINO_JACK_LOG", "")
            xruns_before = count_xruns(xrun_log)
            recorder = subprocess.Popen(["jack_rec", "-f", record, "-d", "4", "-b", "16"] + ports[:1],
                                        env=p.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            p.keys("space")
            time.sleep(2.5)
            p.keys("space")
            recorder.wait(timeout=15)
            onsets = click_onsets(read_wav(record), sounds)
            gaps = [b[0] - a[0] for a, b in zip(onsets, onsets[1:])]
            exact = len(onsets) >= 4 and all(g == 10584 for g in gaps)
            if exact or count_xruns(xrun_log) == xruns_before:
                check_tempo(gaps, 10584, sanitizer_build(build_dir), "row 7 heard at 250 BPM")
            else:  # a cycle the overloaded server dropped shifts the clicks after it
                print(f"NOT JUDGED: the tempo heard, as the JACK server dropped cycles (gaps {gaps})")
            p.click((45, ROW_Y[3]))
            p.click(PRESET_TAB)
            p.click(PAGE_BUTTON, wait=1.5)  # "Beenden": the question about the changed table
            run("xdotool", "key", "Return", env=p.env)
            p.check_exit("closed after the question")
            table = p.read("bin", "TaktolinoSonglist.dbf") or b""
            seven = record_of(table, b"07")
            stored = table[seven + BPM_OFFSET:seven + BPM_OFFSET + 3] if seven is not None else None
            check(stored == b"300", f"the table holds the corrected tempo 300 for song 7 ({stored!r})")
        finally:
            p.cleanup()

    return verdict()


if __name__ == "__main__":
    sys.exit(main())
