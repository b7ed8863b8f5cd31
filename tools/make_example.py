#!/usr/bin/env python3
"""Writes the synthetic accelerogram of the example run directory.

The record is filtered white noise (a Kanai-Tajimi ground filter, Kanai 1957, Tajimi 1960)
shaped by a Jennings-type envelope: a build-up, a strong phase and an exponential decay, as
a moderate earthquake recorded on firm ground looks. Values are in cm/s2 (gal). The noise
comes from a fixed seed, so the file is the same on every machine. Without options it writes
the record of examples/site-a; the options make the other records of the examples (a suite
needs several motions): another seed, peak, length, ground frequency and frag.

usage: make_example.py [--seed N] [--peak GAL] [--points N] [--ground-freq HZ] [--frag NAME]
                       [--component TEXT] OUTPUT_FILE
"""
import argparse
import math
import random

DT = 0.01           # s
GROUND_DAMP = 0.6


def envelope(t):
    if t < 2.0:
        return (t / 2.0) ** 2
    if t < 10.0:
        return 1.0
    return math.exp(-0.25 * (t - 10.0))


def main():
    parser = argparse.ArgumentParser(description="Writes a synthetic accelerogram.")
    parser.add_argument("--seed", type=int, default=19950117)
    parser.add_argument("--peak", type=float, default=180.0, help="peak, cm/s2")
    parser.add_argument("--points", type=int, default=4000, help="values at 0.01 s")
    parser.add_argument("--ground-freq", type=float, default=2.5,
                        help="Kanai-Tajimi ground frequency, Hz")
    parser.add_argument("--frag", default="NS", help="frag name, up to 5 characters")
    parser.add_argument("--component", default="horizontal component, north-south")
    parser.add_argument("output")
    args = parser.parse_args()
    if not 1 <= len(args.frag) <= 5:
        parser.error("the frag name must be 1 to 5 characters")
    rng = random.Random(args.seed)
    wg = 2 * math.pi * args.ground_freq
    # Filter the noise through the ground oscillator (semi-implicit Euler) and take its
    # absolute acceleration, which carries the Kanai-Tajimi spectrum.
    x = v = 0.0
    raw = []
    for i in range(args.points):
        w = rng.gauss(0.0, 1.0)
        a = -2 * GROUND_DAMP * wg * v - wg * wg * x - w
        v += a * DT
        x += v * DT
        raw.append((-2 * GROUND_DAMP * wg * v - wg * wg * x) * envelope(i * DT))
    # Remove the mean and a linear trend, then scale to the peak.
    n = len(raw)
    mean = sum(raw) / n
    raw = [r - mean for r in raw]
    scale = args.peak / max(abs(r) for r in raw)
    values = [r * scale for r in raw]
    with open(args.output, "w", newline="\n") as out:
        out.write(f"Synthetic accelerogram, {args.points} points at 0.01 s, cm/s2 "
                  "(example of vem-yx)\n")
        out.write(f"{args.frag:<5}{args.component}\n")
        for value in values:
            out.write(f"{value:12.5f}\n")


if __name__ == "__main__":
    main()
