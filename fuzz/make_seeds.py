#!/usr/bin/env python3
"""Writes small seed inputs for the fuzzers into a folder (default: seeds).

Each seed is a tiny file of our own that reaches one corner of the reader and
the song builder: formats 0/1/2, running status, system exclusive, long meta
events, karaoke text, time-code division, truncation, stray bytes. Plain
python3, no dependency:

    python3 fuzz/make_seeds.py OUTPUT_FOLDER [--controls]

--controls puts the two control bytes of the timeline target before each seed.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from smfwrite import END_OF_TRACK as EOT, event, header, meta, track, var_len  # noqa: E402

NOTES = bytes([0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 0xC1, 5, 0x10, 0xE0, 0, 64])


def karaoke_words():
    data = (event(0, meta(0x03, b"Words")) + event(0, meta(0x01, b"@KMIDI KARAOKE FILE"))
            + event(0, meta(0x01, b"@TTitle")))
    for i, syllable in enumerate([b"\\Twin", b"kle ", b"/star", b"\\", b"", b"\xe9t\xe9"]):
        data += event(96 * (i > 0), meta(0x01, syllable))
    return data + EOT


def rmid(smf):
    """A RIFF RMID file holding smf in its data chunk, after an INFO list."""
    def chunk(kind, data):
        return kind + struct.pack("<I", len(data)) + data + b"\x00" * (len(data) % 2)
    form = b"RMID" + chunk(b"LIST", b"INFOICMT" + struct.pack("<I", 3) + b"hi\x00\x00") + chunk(b"data", smf)
    return b"RIFF" + struct.pack("<I", len(form)) + form


SEEDS = {
    "format0.mid": header(0, 1, 96) + track(event(0, meta(0x51, b"\x07\xa1\x20")) + NOTES + EOT),
    "format1.mid": header(1, 2, 480)
    + track(event(0, meta(0x58, b"\x06\x03\x18\x08")) + event(0, meta(0x51, b"\x0f\x42\x40")) + EOT)
    + track(event(0, meta(0x03, b"Piano")) + event(0, meta(0x04, b"Grand")) + NOTES + EOT),
    "format2.mid": header(2, 2, 96) + track(NOTES + EOT) + track(NOTES + EOT),
    "karaoke.kar": header(1, 3, 120) + track(EOT) + track(NOTES + EOT) + track(karaoke_words()),
    "lyrics0.mid": header(0, 1, 96)
    + track(event(0, meta(0x05, b"\\Hel")) + event(10, meta(0x05, b"lo/")) + event(10, meta(0x05, b"@world"))
            + EOT),
    "sysex.mid": header(0, 1, 96)
    + track(bytes([0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xF7, 0x02, 0x01, 0xF7])
            + bytes([0x00, 0x90, 60, 1, 0x00, 0xF1, 0x01, 0x00, 0xF8, 0x00, 61, 1]) + EOT),
    "running_after_meta.mid": header(0, 1, 96)
    + track(bytes([0x00, 0x90, 60, 100]) + event(0, meta(0x01, b"x")) + bytes([0x10, 60, 0]) + EOT),
    "running_first.mid": header(0, 1, 96) + track(bytes([0x00, 60, 100]) + EOT),
    "long_meta.mid": header(0, 1, 96) + track(event(0, meta(0x03, bytes(range(32, 232)))) + EOT),
    "timecode.mid": header(0, 1, -7600) + track(NOTES + EOT),
    "division0.mid": header(0, 1, 0) + track(NOTES + EOT),
    "long_header.mid": header(0, 1, 96, length=22) + track(NOTES + EOT),
    "short_header.mid": b"MThd" + struct.pack(">IH", 2, 0),
    "truncated.mid": (header(0, 1, 96) + track(NOTES + EOT))[:-3],
    "stray_bytes.mid": header(1, 2, 96) + track(EOT) + b"\x00" * 15 + track(NOTES + EOT),
    "missing_track.mid": header(1, 3, 96) + track(EOT) + track(NOTES + EOT),
    "huge_delta.mid": header(0, 1, 96)
    + track(bytes([0x8F, 0xFF, 0xFF, 0xFF, 0x50, 0x90, 60, 1]) + bytes([0x8F, 0xFF, 0xFF, 0x7F, 60, 0])),
    "not_midi.mid": b"not a midi file",
    "long_sysex.mid": header(0, 1, 96)
    + track(bytes([0x00, 0xF0]) + var_len(300) + bytes([0x43] + [0x11] * 298 + [0xF7]) + NOTES + EOT),
    "many_tracks.mid": header(1, 40000, 96) + track(NOTES + EOT),
    "garbage_first.mid": b"\x00garbage" * 10 + header(0, 1, 96) + track(NOTES + EOT),
    "rmid.rmi": rmid(header(0, 1, 96) + track(NOTES + EOT)),
}


# The timeline target reads the player's controls from two bytes before the
# file: key 0 (12 % 25 - 12) and tempo 100 % (25 + 51 * 375 / 255).
CONTROLS = bytes([12, 51])


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    prefix = CONTROLS if "--controls" in sys.argv[1:] else b""
    out = args[0] if args else "seeds"
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(prefix + data)


main()
