#!/usr/bin/env python3
"""Generates the LED clock's two 10 x 10 icons, the alarm bell and the stopwatch, as RGB PNG files. The
background is a key colour that the clock leaves out when it draws them (the canvas takes the bottom-left
pixel's colour as transparent), so the icons sit on any face colour. Run from the repository root; the
output is committed under controls/resources/."""
import struct
import zlib

# '.' is the transparent key; every other character names a colour (R, G, B).
PALETTE = {
    ".": (0xFF, 0x00, 0xFF),
    "#": (0xF0, 0xC0, 0x30),  # bell body, a warm brass that reads on dark and light faces
    "o": (0x90, 0x60, 0x10),  # clapper and rim shade
    "w": (0xE0, 0xE0, 0xE0),  # stopwatch case
    "k": (0x80, 0x80, 0x80),  # stopwatch crown and hand
}

BELL = [
    "....##....",
    "...####...",
    "..######..",
    "..######..",
    "..######..",
    ".########.",
    "##########",
    "oooooooooo",
    "....oo....",
    "..........",
]

STOPWATCH = [
    "...kkkk...",
    "....kk....",
    "..wwwwww..",
    ".w......w.",
    "w....k...w",
    "w....k...w",
    "w....kk..w",
    "w........w",
    ".w......w.",
    "..wwwwww..",
]


def png(rows):
    height = len(rows)
    width = len(rows[0])
    raw = b""
    for row in rows:
        assert len(row) == width
        raw += b"\x00"  # filter type None
        for ch in row:
            raw += bytes(PALETTE[ch])

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    assert rows[-1][0] == ".", "the bottom-left pixel names the transparent colour"
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    for name, rows in (("Bell", BELL), ("Stopwatch", STOPWATCH)):
        with open("controls/resources/%s.png" % name, "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()
