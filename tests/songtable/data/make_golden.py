#!/usr/bin/env python3
"""Writes the dBase golden files byte by byte from the dBase III layout, independently of the C++ code."""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def descriptor(name, kind, length, decimals=0, pad=b" "):
    raw = name.encode("ascii")
    return raw + pad * (11 - len(raw)) + kind.encode("ascii") + bytes(4) + bytes([length, decimals]) + bytes(14)


def table(fields, records, mark, date=(0, 0, 0), reserved=bytes(17), reserved2=bytes(2), pad=b" "):
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    header = bytes([3, *date]) + struct.pack("<IHH", len(records), header_length, record_length)
    header += reserved + bytes([mark]) + reserved2
    assert len(header) == 32
    body = b"".join(descriptor(*f, pad=pad) for f in fields) + b"\x0d"
    data = b""
    for flag, cells in records:
        row = flag
        for (_, _, length, *_), cell in zip(fields, cells):
            assert len(cell) == length, (cell, length)
            row += cell
        assert len(row) == record_length
        data += row
    return header + body + data + b"\x1a"


SONG_FIELDS = [("NR", "C", 2), ("BPM", "C", 3), ("FILENAME", "C", 254), ("TAKT", "C", 3)]


def song(nr, bpm, name, takt):
    return (b" ", [nr.encode(), bpm.encode(), name.encode("cp1252").ljust(254, b" "), takt.encode()])


def main():
    (HERE / "songlist_empty.dbf").write_bytes(table(SONG_FIELDS, [], 0x03))
    (HERE / "songlist_records.dbf").write_bytes(
        table(
            SONG_FIELDS,
            [
                song("01", "120", "01 Intro - Band.mp3", "4/4"),
                song("02", "   ", "02 Ballade.mp3", "   "),
                song("07", " 96", "07 ÄÖÜß - Chor.mp3", "6/8"),
            ],
            0x03,
            date=(122, 12, 15),
            reserved=bytes([0, 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, 0]),
            reserved2=bytes([0x33, 0]),
        )
    )
    # Bytes above 0x7F under a mark that converts nothing; names padded with zero bytes as other
    # dBase programs write them.
    raw = (b" ", [b"\xc4\xd6\xdc\xdf\x80\xff  "])
    for mark, name in ((0x00, "passthrough_mark00.dbf"), (0x57, "passthrough_mark57.dbf")):
        (HERE / name).write_bytes(table([("TEXT", "C", 8)], [raw], mark, pad=b"\x00"))


if __name__ == "__main__":
    main()
