#!/usr/bin/python3
"""Rewrites a labelled ink set as another writer or pen-stroke converter might give the
same ink, to measure how much the recognizer depends on stroke direction, stroke order and
point density (bench/ink_accuracy.py on the result):

  rewrite_set.py SRC_SET DST_SET KIND [--seed N]

KIND: split (strokes cut at sharp turns and now and then elsewhere), reverse (half the
strokes drawn the other way), reorder (neighbouring strokes swapped, each pair with
probability 0.4), sparse (every third point kept, and each stroke's last). The ink itself
(what a picture of it shows) stays the same; times are rewritten as an even 10 ms a point.
"""
import argparse
import math
import os
import random
import shutil

import features
import gen
import make_sets

KINDS = ("split", "reverse", "reorder", "sparse")


def _turn(a, b, c):
    v1 = (b[0] - a[0], b[1] - a[1])
    v2 = (c[0] - b[0], c[1] - b[1])
    n1, n2 = math.hypot(*v1), math.hypot(*v2)
    if n1 < 1e-9 or n2 < 1e-9:
        return 0.0
    return math.acos(max(-1.0, min(1.0, (v1[0] * v2[0] + v1[1] * v2[1]) / (n1 * n2))))


def rewrite(ink, kind, rng):
    if kind == "split":
        out = []
        for s in ink:
            cur = [s[0]] if s else []
            for i in range(1, len(s)):
                cur.append(s[i])
                sharp = i < len(s) - 1 and _turn(s[i - 1], s[i], s[i + 1]) > math.radians(100)
                if len(cur) >= 3 and i < len(s) - 2 and (sharp or rng.random() < 0.03):
                    out.append(cur)
                    cur = [s[i]]
            if cur:
                out.append(cur)
        return out
    if kind == "reverse":
        return gen.reverse_some(ink, rng, 0.5)
    if kind == "reorder":
        return gen.swap_neighbours(ink, rng, 0.4)
    if kind == "sparse":
        return gen.thin(ink, 3)
    raise ValueError(kind)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("src")
    ap.add_argument("dst")
    ap.add_argument("kind", choices=KINDS)
    ap.add_argument("--seed", type=int, default=5)
    args = ap.parse_args()
    labels = os.path.join(args.src, "labels.tsv")
    if not os.path.isfile(labels):
        ap.error(f"{labels}: no such file")
    rng = random.Random(args.seed)
    os.makedirs(args.dst, exist_ok=True)
    rows = open(labels, encoding="utf-8").read().splitlines()[1:]
    for line in rows:
        name = line.split("\t")[0]
        ink = [s for s in features.read_inkml(os.path.join(args.src, name)) if s]
        t = 0
        traces = []
        for s in rewrite(ink, args.kind, rng):
            trace = []
            for p in s:
                trace.append((p[0], p[1], t))
                t += 10
            t += 100
            traces.append(trace)
        tmp = os.path.join(args.dst, name + ".tmp")
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(make_sets.inkml(traces))
        os.replace(tmp, os.path.join(args.dst, name))
    shutil.copy(labels, os.path.join(args.dst, "labels.tsv"))
    print(f"{args.dst}: {len(rows)} inks ({args.kind})")


if __name__ == "__main__":
    main()
