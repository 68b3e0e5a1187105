#!/usr/bin/env python3
"""The harmonic weight of every note of a small score, computed from the
definitions alone: third streams, Riemann values by method 1, levels, locus
distances, the local search (causal depth 1, final depth 0), the chord
weights along the path, their normalisation and the tone weights. Nothing of
the C++ code is used; BestPathTests.cpp pins the figures it prints.

Run: python3 harmonic_weights.py
"""
import math

# The score: (onset, pitches) per chord, and the settings that differ from
# the defaults.
SCORE = [
    (0.0, [60, 64, 67]),  # C
    (1.0, [60, 65, 69]),  # F
    (2.5, [59, 62, 65, 67]),  # G7
    (3.0, [48, 60, 64, 67]),  # C, the root doubled
    (4.5, [57, 60, 64]),  # a
    (6.0, [62]),  # a single tone
]
GLOBAL_SLOPE = 0.25

WEIGHT_PROFILE = 10.0
INTRA_PROFILE = 0.5
TRANSITION_PROFILE = 1.0
F, T, M = 6, 12, 3  # functions, tonalities, modeless functions
LOCI = F * T

# Pitch classes relative to the tonic with scale value 1, per function
# T D S t d s.
SCALE_ONES = [
    {0, 4, 7, 11},
    {2, 5, 7, 11},
    {0, 4, 5, 9},
    {0, 3, 7, 11},
    {2, 5, 7, 10, 11},
    {0, 3, 5, 8},
]
FUNCTION_DISTANCE = [[0.0, 1.0, 0.5], [-0.2, 1.0, 0.8], [-0.5, 0.2, 1.0]]
MODE_DISTANCE = [[0.0, 2.0], [1.5, 0.0]]
TONALITY_DISTANCE = [[0, 2, 4, 6, 8, 10, 12], [0, 2, 4, 6, 8, 10, 12]]


def scale(f, p):
    return 1.0 if p % 12 in SCALE_ONES[f] else 0.0


def third_chains():
    """Every chain of thirds whose elements are pairwise different pitch
    classes, by length, then step word; the exceptions of the table."""
    chains = []
    for length in range(12):
        for word in range(1 << length):
            p, seen = 0, {0}
            ok = True
            for i in range(length):
                p = (p + 3 + (word >> i & 1)) % 12
                if p in seen:
                    ok = False
                    break
                seen.add(p)
            if not ok:
                continue
            if (length, word) in {(6, 13), (8, 91), (9, 182), (10, 362), (10, 364)}:
                continue
            chains.append((length, word))
            if (length, word) == (6, 17):
                chains.append((length, word))
    return chains


CHAINS = third_chains()
CARD_LIMIT = [sum(1 for L, _ in CHAINS if L <= n) for n in range(12)]
assert len(CHAINS) == 211 and CARD_LIMIT[3] == 14 and CARD_LIMIT[10] == 207


def chain_set(basis, entry):
    length, word = CHAINS[entry]
    p, out = basis, {basis}
    for i in range(length):
        p = (p + 3 + (word >> i & 1)) % 12
        out.add(p)
    return out


def third_streams(pcs):
    """(basis, entry) of every chain of minimal length holding the set."""
    n = len(pcs)
    streams, m = [], 11
    for b in range(12):
        if b not in pcs or n > CARD_LIMIT[m]:
            continue
        j = n - 1
        while j < CARD_LIMIT[m]:
            if pcs <= chain_set(b, j):
                if CHAINS[j][0] < m:
                    streams = []
                m = CHAINS[j][0]
                streams.append((b, j))
            j += 1
    return streams


def riemann(pcs, locus):
    """Method 1: the mean over the streams of the scale's exp(0.5 x value)
    along each chain, from the tonic of the locus."""
    f, t = locus // T, locus % T
    streams = third_streams(pcs)
    total = 0.0
    for b, j in streams:
        length, word = CHAINS[j]
        p = (b - t) % 12
        s = math.exp(0.5 * scale(f, p)) if scale(f, p) != 0 else 0.0
        for i in range(length):
            p = (p + 3 + (word >> i & 1)) % 12
            if scale(f, p) != 0:
                s += math.exp(0.5 * scale(f, p))
        total += s
    return total / len(streams)


def distance(a, b):
    fa, fb = a // T, b // T
    ta, tb = a % T, b % T
    term = TONALITY_DISTANCE[1][0]
    for i in range(7):
        if tb == (ta + 5 * i) % T:
            term = TONALITY_DISTANCE[0][i]
            break
        if tb == (ta + 7 * i) % T:
            term = TONALITY_DISTANCE[1][i]
            break
    return (FUNCTION_DISTANCE[fa % M][fb % M] + MODE_DISTANCE[fa // M][fb // M] +
            term) * TRANSITION_PROFILE


def pitch_classes(pitches):
    return {(p - 60) % 12 for p in pitches}


def main():
    chords = [(e, sorted(set(ps))) for e, ps in sorted(SCORE)]
    n = len(chords)
    levels = [[riemann(pitch_classes(ps), l) for l in range(LOCI)] for _, ps in chords]
    support = [[l for l in range(LOCI) if lv[l] != 0] for lv in levels]

    # Local search, causal depth 1: the first pair (previous, chord) of the
    # highest value in the odometer's order, the chord's locus fastest.
    wp = WEIGHT_PROFILE
    path = []
    for a in range(n):
        if a == 0:
            best, value = None, -math.inf
            for l in support[0]:
                v = wp * math.log(levels[0][l])
                if v > value:
                    best, value = l, v
        else:
            best, value = None, -math.inf
            for lp in support[a - 1]:
                for la in support[a]:
                    v = (wp * math.log(levels[a - 1][lp]) + wp * math.log(levels[a][la]) -
                         distance(lp, la))
                    if v > value:
                        best, value = la, v
        path.append(best)

    # Chord weights: S_i = n ln(weight_i), a running mean in which the
    # first chord counts twice: S_0 = wp ln L_0 weighs as two values.
    weights, S, k = [], None, 1
    for i in range(n):
        L = levels[i][path[i]]
        k += 1
        if S is None:
            S = wp * math.log(L)
        else:
            S = (wp * math.log(L) - distance(path[i - 1], path[i]) + (k - 1) * S) / k
        weights.append(math.exp(S / n))

    s, e = weights[0], weights[-1]
    t0, t1 = chords[0][0], chords[-1][0]
    h = math.exp(GLOBAL_SLOPE)

    def normalised(i):
        t = chords[i][0]
        # Divided by the line from s to e, times the line from 1 to h.
        line = s + (e - s) * (t - t0) / (t1 - t0)
        rise = 1 + (h - 1) * (t - t0) / (t1 - t0)
        return weights[i] / line * rise

    print("// onset, pitch, harmonic weight")
    for i, (onset, pitches) in enumerate(chords):
        l = path[i]
        L = levels[i][l]
        for j, pitch in enumerate(pitches):
            if len(pitches) == 1:
                tone = 1.0
            else:
                rest = pitches[:j] + pitches[j + 1:]
                r = riemann(pitch_classes(rest), l)
                tone = 1 / (r * (1 - INTRA_PROFILE) / L + INTRA_PROFILE)
            print("{%g, %d, %.15g}," % (onset, pitch, tone * normalised(i)))


if __name__ == "__main__":
    main()
