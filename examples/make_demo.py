#!/usr/bin/env python3
"""Writes demo.kar, a small karaoke file: "Twinkle, Twinkle, Little Star"
(a traditional melody with words by Jane Taylor, 1806; both public domain).

Format 1 with three tracks: the conductor (tempo, time signature, a ritardando
over the last line) with the drums, the melody, and the words in the karaoke
text convention ('@' information lines with @T titles, '\\' starting a
paragraph, '/' breaking a line). Plain python3, no dependency:

    python3 examples/make_demo.py [output path]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from smfwrite import header, meta, timed_track  # noqa: E402

DIVISION = 480          # ticks per quarter note
TEMPO = 600000          # microseconds per quarter note: 100 beats per minute
RITARDANDO_BPM = [95, 90, 85, 80, 75, 70, 65]   # the last line slows down, one step a beat
BAR = 4 * DIVISION
MELODY_CHANNEL = 0
DRUM_CHANNEL = 9
START = BAR             # one bar of drums before the singing starts

# One syllable per note; a line of the song, two bars, is six quarter notes and a half note.
LINE_TUNES = {
    "a": [60, 60, 67, 67, 69, 69, 67],
    "b": [65, 65, 64, 64, 62, 62, 60],
    "c": [67, 67, 65, 65, 64, 64, 62],
}
LINES = [
    ("a", ["\\Twin", "kle, ", "twin", "kle, ", "lit", "tle ", "star, "]),
    ("b", ["/How ", "I ", "won", "der ", "what ", "you ", "are! "]),
    ("c", ["\\Up ", "a", "bove ", "the ", "world ", "so ", "high, "]),
    ("c", ["/Like ", "a ", "dia", "mond ", "in ", "the ", "sky. "]),
    ("a", ["\\Twin", "kle, ", "twin", "kle, ", "lit", "tle ", "star, "]),
    ("b", ["/How ", "I ", "won", "der ", "what ", "you ", "are!"]),
]
INFO_LINES = [
    "@KMIDI KARAOKE FILE",
    "@V0100",
    "@LENGL",
    "@TTwinkle, Twinkle, Little Star",
    "@TTraditional, words by Jane Taylor",
    "@Tvyrplayer demo",
]


def song_length():
    return START + len(LINES) * 2 * BAR


def set_tempo(microseconds_per_quarter):
    return meta(0x51, microseconds_per_quarter.to_bytes(3, "big"))


def ritardando():
    """Set Tempo events from the second beat of the last line on."""
    last_line = song_length() - 2 * BAR
    return [(last_line + (i + 1) * DIVISION, set_tempo(60_000_000 // bpm))
            for i, bpm in enumerate(RITARDANDO_BPM)]


def conductor_and_drums():
    events = [
        (0, meta(0x03, b"Twinkle, Twinkle, Little Star")),
        (0, meta(0x58, bytes([4, 2, 24, 8]))),
        (0, set_tempo(TEMPO)),
    ] + ritardando()
    for beat in range(song_length() // DIVISION):
        tick = beat * DIVISION
        drum = 36 if beat % 2 == 0 else 38      # bass drum, snare
        for key, velocity in ((drum, 90), (42, 60)):   # and a closed hi-hat
            events.append((tick, bytes([0x90 | DRUM_CHANNEL, key, velocity])))
            events.append((tick + DIVISION // 4, bytes([0x80 | DRUM_CHANNEL, key, 0])))
    return events


def melody():
    events = [
        (0, meta(0x03, b"Melody")),
        (0, bytes([0xC0 | MELODY_CHANNEL, 0])),   # acoustic grand piano
    ]
    tick = START
    for tune, _ in LINES:
        for i, key in enumerate(LINE_TUNES[tune]):
            length = 2 * DIVISION if i == 6 else DIVISION
            events.append((tick, bytes([0x90 | MELODY_CHANNEL, key, 100])))
            events.append((tick + length - DIVISION // 8, bytes([0x80 | MELODY_CHANNEL, key, 0])))
            tick += length
    return events


def words():
    events = [(0, meta(0x03, b"Words"))]
    events += [(0, meta(0x01, line.encode("latin-1"))) for line in INFO_LINES]
    tick = START
    for _, syllables in LINES:
        for i, syllable in enumerate(syllables):
            events.append((tick, meta(0x01, syllable.encode("latin-1"))))
            tick += 2 * DIVISION if i == 6 else DIVISION
    return events


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "demo.kar")
    tracks = [conductor_and_drums(), melody(), words()]
    with open(out, "wb") as f:
        f.write(header(1, len(tracks), DIVISION) + b"".join(timed_track(t) for t in tracks))


main()
