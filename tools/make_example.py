#!/usr/bin/env python3
"""Writes the synthetic accelerogram of the example run directory.

The record is filtered white noise (a Kanai-Tajimi ground filter, Kanai 1957, Tajimi 1960)
shaped by a Jennings-type envelope: a build-up, a strong phase and an exponential decay, as
a moderate earthquake recorded on firm ground looks. Values are in cm/s2 (gal). The noise
comes from a fixed seed, so the file is the same on every machine.

usage: make_example.py OUTPUT_FILE
"""
import math
import random
import sys

DT = 0.01           # s
POINTS = 4000       # 40 s
PEAK = 180.0        # gal
GROUND_FREQ = 2.5   # Hz, Kanai-Tajimi ground frequency
GROUND_DAMP = 0.6


def envelope(t):
    if t < 2.0:
        return (t / 2.0) ** 2
    if t < 10.0:
        return 1.0
    return math.exp(-0.25 * (t - 10.0))


def main():
    rng = random.Random(19950117)
    wg = 2 * math.pi * GROUND_FREQ
    # Filter the noise through the ground oscillator (semi-implicit Euler) and take its
    # absolute acceleration, which carries the Kanai-Tajimi spectrum.
    x = v = 0.0
    raw = []
    for i in range(POINTS):
        w = rng.gauss(0.0, 1.0)
        a = -2 * GROUND_DAMP * wg * v - wg * wg * x - w
        v += a * DT
        x += v * DT
        raw.append((-2 * GROUND_DAMP * wg * v - wg * wg * x) * envelope(i * DT))
    # Remove the mean and a linear trend, then scale to the peak.
    n = len(raw)
    mean = sum(raw) / n
    raw = [r - mean for r in raw]
    scale = PEAK / max(abs(r) for r in raw)
    values = [r * scale for r in raw]
    with open(sys.argv[1], "w", newline="\n") as out:
        out.write("Synthetic accelerogram, 4000 points at 0.01 s, cm/s2 (example of vem-yx)\n")
        out.write("NS   horizontal component, north-south\n")
        for value in values:
            out.write(f"{value:12.5f}\n")


if __name__ == "__main__":
    main()
