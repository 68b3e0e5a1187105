#!/usr/bin/env python3
"""Writes examples/minuet-in-g.mid: the first section (bars 1-16) of the
Minuet in G major, BWV Anh. 114, from the 1725 Notebook for Anna Magdalena
Bach (attributed to Christian Petzold; public domain), as a standard MIDI
file of format 1: a conductor track with tempo, time and key signature, and
one track per hand.

The right hand ends its notes with note-offs carrying a release velocity, the
left hand with running-status note-ons of velocity 0, so the file shows both
ways a file may end a note.

    python3 examples/make_minuet.py [output.mid]
"""

import os
import struct
import sys

DIVISION = 480  # ticks per quarter note
EIGHTH = DIVISION // 2

# One bar a line; each note is a pitch (or pitches joined by +, sounding
# together) and its length in eighths.
OPENING = """
D5 2  G4 1  A4 1  B4 1  C5 1
D5 2  G4 2  G4 2
E5 2  C5 1  D5 1  E5 1  F#5 1
G5 2  G4 2  G4 2
C5 2  D5 1  C5 1  B4 1  A4 1
B4 2  C5 1  B4 1  A4 1  G4 1
"""

# The right hand plays its opening twice, with a half close and a full close.
RIGHT_HAND = OPENING + """
F#4 2  G4 1  A4 1  B4 1  G4 1
A4 6
""" + OPENING + """
A4 2  B4 1  A4 1  G4 1  F#4 1
G4 6
"""

LEFT_HAND = """
G3+B3+D4 4  A3 2
B3 6
C4 6
B3 6
A3 6
G3 6
D4 2  B3 2  G3 2
D4 2  D3 1  C4 1  B3 1  A3 1
B3 4  A3 2
G3 2  B3 2  G3 2
C4 6
B3 2  C4 1  B3 1  A3 1  G3 1
A3 4  F#3 2
G3 4  B3 2
C4 2  D4 2  D3 2
G3 4  G2 2
"""

STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def key_number(name):
    """C4 is key 60; a # raises by a semitone."""
    step = STEPS[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        step += 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def parse(voice):
    """(keys, ticks) per note, bar by bar; every bar must hold three beats."""
    notes = []
    bars = [line for line in voice.splitlines() if line.strip()]
    for number, line in enumerate(bars, 1):
        words = line.split()
        bar = [([key_number(k) for k in words[i].split("+")], int(words[i + 1]) * EIGHTH)
               for i in range(0, len(words), 2)]
        if sum(ticks for _, ticks in bar) != 3 * DIVISION:
            raise ValueError(f"bar {number} does not hold three beats: {line}")
        notes.extend(bar)
    return notes


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def meta(delta, kind, data):
    return var_len(delta) + bytes([0xFF, kind]) + var_len(len(data)) + data


def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def conductor_track():
    body = meta(0, 0x03, b"Minuet in G major, BWV Anh. 114")
    body += meta(0, 0x02, b"Public domain")
    body += meta(0, 0x58, bytes([3, 2, 24, 8]))  # 3/4
    body += meta(0, 0x59, bytes([1, 0]))  # one sharp, major: G
    body += meta(0, 0x51, (500000).to_bytes(3, "big"))  # 120 quarters a minute
    body += meta(0, 0x2F, b"")
    return body


def voice_track(name, channel, velocity, notes, running_status):
    body = meta(0, 0x03, name.encode())
    body += var_len(0) + bytes([0xC0 | channel, 0])  # acoustic piano
    on = 0x90 | channel
    off = on if running_status else 0x80 | channel
    for keys, ticks in notes:
        for k in keys:
            body += var_len(0) + bytes([on, k, velocity])
        for i, k in enumerate(keys):
            delta = ticks if i == 0 else 0
            if running_status:
                body += var_len(delta) + bytes([k, 0])
            else:
                body += var_len(delta) + bytes([off, k, 64])
    body += meta(0, 0x2F, b"")
    return body


def minuet():
    tracks = [conductor_track(),
              voice_track("Right hand", 0, 80, parse(RIGHT_HAND), running_status=False),
              voice_track("Left hand", 1, 64, parse(LEFT_HAND), running_status=True)]
    header = chunk(b"MThd", struct.pack(">HHH", 1, len(tracks), DIVISION))
    return header + b"".join(chunk(b"MTrk", t) for t in tracks)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "minuet-in-g.mid")
    data = minuet()
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
