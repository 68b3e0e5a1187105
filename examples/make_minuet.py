#!/usr/bin/env python3
"""Writes examples/minuet-in-g.mid and examples/minuet-in-g.score: the first
section (bars 1-16) of the Minuet in G major, BWV Anh. 114, from the 1725
Notebook for Anna Magdalena Bach (attributed to Christian Petzold; public
domain).

The MIDI file is of format 1: a conductor track with tempo, time and key
signature, and one track per hand. The right hand ends its notes with
note-offs carrying a release velocity, the left hand with running-status
note-ons of velocity 0, so the file shows both ways a file may end a note.

The score file holds the same notes in the score-file language: an info
statement with the title, tempo and signatures, a part for each hand with
its instrument and channel, the right hand as notes with durations (one of
them given by its frequency alone), the left hand as noteOn and noteOff
pairs, a variable for the length of an eighth and an envelope.

    python3 examples/make_minuet.py [output.mid [output.score]]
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


def beats(ticks):
    """A time in beats as the score file writes it."""
    return f"{ticks / DIVISION:g}"


def score_events(right, left):
    """(time, order, line) of every note statement: the right hand as notes
    with durations, the left hand as noteOns and noteOffs tagged 1 to 6.
    At one time the noteOffs come first, then the noteOns."""
    events = []
    time = 0
    for n, (keys, ticks) in enumerate(right):
        for k in keys:
            # The third note of the second bar by its frequency alone.
            pitch = f"freq:{PITCH_NAMES[k]}" if n == 7 else f"keyNum:{k}"
            length = "eighth" if ticks == EIGHTH else f"{ticks // EIGHTH}*eighth"
            events.append((time, 1, f"rightHand ({length}) {pitch} velocity:80 relVelocity:64 "
                                    "ampEnv:swell;"))
        time += ticks
    time = 0
    for keys, ticks in left:
        for tag, k in enumerate(keys, 1):
            events.append((time, 2, f"leftHand (noteOn {tag}) keyNum:{k} velocity:64;"))
            events.append((time + ticks, 0, f"leftHand (noteOff {tag});"))
        time += ticks
    return sorted(events, key=lambda e: (e[0], e[1]))


# Pitch names of the score-file language by key number (c4 is key 60).
PITCH_NAMES = {12 * (octave + 1) + step: f"{letter}{octave}"
               for octave in range(0, 9) for letter, step in
               (("c", 0), ("d", 2), ("e", 4), ("f", 5), ("g", 7), ("a", 9), ("b", 11))}


def score_file():
    lines = [
        "/* Minuet in G major, BWV Anh. 114, bars 1-16, written by make_minuet.py.",
        "   Times and durations count in beats (quarter notes). */",
        'info title:"Minuet in G major, BWV Anh. 114", copyright:"Public domain",',
        '     tempo:120, timeSignature:"3 2", keySignature:"1 0";',
        "part rightHand, leftHand;",
        'rightHand instrumentName:"Right hand", midiChan:1, programChange:0;',
        'leftHand instrumentName:"Left hand", midiChan:2, programChange:0;',
        "noteTagRange = 1 to 6;",
        "double eighth = 0.5;  // beats",
        "envelope swell = [(0,0)(0.05,1)|(0.2,0)];",
        "BEGIN;",
    ]
    now = 0
    for time, _, line in score_events(parse(RIGHT_HAND), parse(LEFT_HAND)):
        if time != now:
            lines.append(f"t {beats(time)};")
            now = time
        lines.append(line)
    lines.append("END;")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    midi = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "minuet-in-g.mid")
    score = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "minuet-in-g.score")
    with open(midi, "wb") as f:
        f.write(minuet())
    with open(score, "w", encoding="utf-8") as f:
        f.write(score_file())


if __name__ == "__main__":
    main()
