"""Parses a MIDI file RUNS times with mido and prints "<best s> <median s> <events>".

Run with Debian's interpreter (/usr/bin/python3) and its python3-mido package.
"""
import statistics
import sys
import time

import mido


def main():
    path, runs = sys.argv[1], int(sys.argv[2])
    times = []
    events = 0
    for _ in range(runs):
        start = time.perf_counter()
        song = mido.MidiFile(path)
        times.append(time.perf_counter() - start)
        events = sum(len(track) for track in song.tracks)
    print(f"{min(times):.6f} {statistics.median(times):.6f} {events}")


main()
