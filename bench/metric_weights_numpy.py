#!/usr/bin/python3
"""The metric weights of an index set by NumPy, the peer of bench_Metric's
makescaList: for every period d, the index set laid out in rows of d values,
so that each column is one progression of period d, gives every index its
run's reach forward and backward at once; a run of L >= m steps adds L**p to
its indices unless the progression of some d / p (p a prime of d) covers it.
Periods are taken in ascending order, as the library takes them.

    python3 bench/metric_weights_numpy.py INDEX_FILE M P [M P ...]

INDEX_FILE holds one index a line (bench_Metric --write_index_sets=PREFIX
writes them). For each pair M P it prints the processor time of the
computation alone (as bench_Metric's figures are), the time per index and the
sum of the weights.
"""

import sys
import time

import numpy as np


def primes_of(d):
    primes, f = [], 2
    while f * f <= d:
        if d % f == 0:
            primes.append(f)
            while d % f == 0:
                d //= f
        f += 1
    if d > 1:
        primes.append(d)
    return primes


def reach(present, d):
    """For every value, how many steps of d forward stay in the set."""
    rows = (len(present) + d - 1) // d
    grid = np.zeros(rows * d, dtype=bool)
    grid[: len(present)] = present
    grid = grid.reshape(rows, d)
    row = np.arange(rows)[:, None]
    gap = np.where(grid, rows, row)
    next_gap = np.minimum.accumulate(gap[::-1], axis=0)[::-1]
    after = np.vstack([next_gap[1:], np.full((1, d), rows)])
    return (after - row - 1).reshape(-1)[: len(present)]


def weights(q, m, p):
    span = int(q[-1] - q[0])
    present = np.zeros(span + 1, dtype=bool)
    present[q - q[0]] = True
    values = np.arange(span + 1)
    sums = np.zeros(span + 1)
    for d in range(1, span // m + 1):
        forward = reach(present, d)
        backward = reach(present[::-1], d)[::-1]
        length = forward + backward
        run = present & (length >= m)
        if not run.any():
            continue
        start = values - backward * d
        covered = np.zeros(span + 1, dtype=bool)
        for prime in primes_of(d):
            e = d // prime
            covered |= reach(present, e)[np.where(run, start, 0)] >= length * prime
        maximal = run & ~covered
        sums[maximal] += length[maximal].astype(float) ** p
    return sums[q - q[0]]


def main(argv):
    if len(argv) < 4 or len(argv) % 2:
        sys.exit(__doc__)
    q = np.loadtxt(argv[1], dtype=np.int64, ndmin=1)
    for k in range(2, len(argv), 2):
        m, p = int(argv[k]), float(argv[k + 1])
        begin = time.process_time()
        w = weights(q, m, p)
        seconds = time.process_time() - begin
        print(f"{len(q)} indices m {m} p {p:g}: {seconds:.3f} s, "
              f"{seconds / len(q) * 1e6:.1f} us per index, weight sum {w.sum():.17g}")


if __name__ == "__main__":
    main(sys.argv)
