"""Standard MIDI File bytes for the project's Python scripts (examples/make_demo.py,
fuzz/make_seeds.py): variable-length numbers, events, track chunks and the header.
Plain python3, no dependency. A script elsewhere in the tree imports it with

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
    import smfwrite
"""
import struct


def var_len(value):
    """7 bits a byte, most significant first, the high bit set on all but the last."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def header(fmt, ntracks, division, length=6):
    """The MThd chunk; a negative division is the time-code form. length, when
    given, is written instead of 6 (the data stays six bytes)."""
    return b"MThd" + struct.pack(">IHHh", length, fmt, ntracks, division)


def track(data):
    """The MTrk chunk of data as it is (delta times included)."""
    return b"MTrk" + struct.pack(">I", len(data)) + data


def event(delta, body):
    """One event in a track: its delta time, then its bytes."""
    return var_len(delta) + body


def meta(meta_type, payload):
    """A meta event's bytes (no delta time): FF, type, length, payload."""
    return bytes([0xFF, meta_type]) + var_len(len(payload)) + payload


END_OF_TRACK = event(0, meta(0x2F, b""))


def timed_track(timed_events):
    """The MTrk chunk of (absolute tick, event bytes), stable-sorted by tick,
    closed by an end-of-track event."""
    data = bytearray()
    now = 0
    for tick, body in sorted(timed_events, key=lambda e: e[0]):
        data += event(tick - now, body)
        now = tick
    return track(bytes(data) + END_OF_TRACK)
