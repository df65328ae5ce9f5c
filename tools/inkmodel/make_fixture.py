#!/usr/bin/python3
"""Writes the fixture that the C++ trajectory engine is checked against: a weights file
and, per ink, the features and log-probabilities that the trainer's code computes.

  make_fixture.py [--checkpoint CKPT] [--out DIR] [--seed N] [--config C1,C2,C3,H,LAYERS] INK...

Without --checkpoint the network is a small randomly initialised one of the same
architecture (--config, --seed), its weights scaled up so that the activations are far
from zero and the gates far from one half: a fault anywhere in the forward pass then moves
the output well beyond the test's tolerance. With --checkpoint the trainer's weights are
used (for a check by hand of a real model; such a fixture is too large to commit).

The output folder gets:
  trajectory.qvw   the weights (export_weights' format)
  cases.tsv        one line per ink: the ink's path and the expected file's name, both
                   relative to the output folder
  NAME.expected    "features POINTS 8", POINTS lines of features, then
                   "logprobs STEPS 37", STEPS lines of log-probabilities; values as %.9g
                   (float32 round-trips)
  NAME.inkml       a copy of each ink that lies outside the repository's tests/data/ink
and a synthetic ink with the edge cases of the features (edges.inkml: single points,
repeated points, two- and three-point strokes, a stroke shorter than the resampling step,
long straight lines) is always added.

Run with Debian's /usr/bin/python3, one thread:
  OMP_NUM_THREADS=1 /usr/bin/python3 tools/inkmodel/make_fixture.py \\
      tests/data/ink/mail-printed.inkml ... ../shared/inkdata/dev/s0014.inkml
"""
import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
os.environ.setdefault("OMP_NUM_THREADS", "1")

import numpy as np  # noqa: E402
import torch  # noqa: E402

import features  # noqa: E402
from model import TrajectoryNet, export_weights  # noqa: E402

REPO = os.path.normpath(os.path.join(HERE, "..", ".."))

EDGES_INKML = """<?xml version="1.0" encoding="UTF-8"?>
<ink xmlns="http://www.w3.org/2003/InkML">
  <trace>10 40 0, 10 40 10, 10 40 20, 12 41 30, 12 41 40, 15 45 50, 15 45 60, 15.5 45.25 70</trace>
  <trace>20 30 200</trace>
  <trace>22 30 300, 22 30 310</trace>
  <trace>25 50 400, 25.001 50 410</trace>
  <trace>30 60 500, 90 20 510, 91 21 520, 30 60 530, 30.5 60 540</trace>
  <trace>100 44 700</trace>
  <trace>50 20 800, 55 30 810, 52 40 820</trace>
</ink>
"""


def random_model(config, seed):
    torch.manual_seed(seed)
    c1, c2, c3, hidden, layers = config
    model = TrajectoryNet(c1=c1, c2=c2, c3=c3, hidden=hidden, layers=layers)
    with torch.no_grad():
        for name, p in model.named_parameters():
            p.mul_(3.0 if name.startswith(("conv", "lstm")) else 2.0)
    return model


def checkpoint_model(path):
    ck = torch.load(path, map_location="cpu")
    cfg = ck.get("config", {})
    model = TrajectoryNet(**cfg) if cfg else TrajectoryNet()
    model.load_state_dict(ck["model"])
    return model


def write_rows(f, title, a):
    f.write(f"{title} {a.shape[0]} {a.shape[1]}\n")
    for row in a:
        f.write(" ".join("%.9g" % float(v) for v in row) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("inks", nargs="*")
    ap.add_argument("--checkpoint")
    ap.add_argument("--out", default=os.path.join(REPO, "tests", "data", "ink", "trajectory"))
    ap.add_argument("--seed", type=int, default=12)
    ap.add_argument("--config", default="8,16,16,16,2")
    args = ap.parse_args()
    torch.set_num_threads(1)

    if args.checkpoint:
        model = checkpoint_model(args.checkpoint)
    else:
        model = random_model([int(v) for v in args.config.split(",")], args.seed)
    model.eval()
    os.makedirs(args.out, exist_ok=True)
    export_weights(model, os.path.join(args.out, "trajectory.qvw"))

    root = os.path.join(REPO, "tests", "data", "ink")
    out = os.path.abspath(args.out)
    edges = os.path.join(out, "edges.inkml")
    with open(edges, "w") as f:
        f.write(EDGES_INKML)
    cases = []
    for ink in [os.path.abspath(p) for p in args.inks] + [edges]:
        name = os.path.splitext(os.path.basename(ink))[0]
        if os.path.commonpath([ink, root]) != root and os.path.dirname(ink) != out:
            shutil.copyfile(ink, os.path.join(out, name + ".inkml"))
            ink = os.path.join(out, name + ".inkml")
        feats = features.features(features.read_inkml(ink))
        with torch.no_grad():
            lp, _ = model(torch.from_numpy(feats).unsqueeze(0), [len(feats)])
        lp = lp[:, 0, :].numpy()
        with open(os.path.join(out, name + ".expected"), "w") as f:
            write_rows(f, "features", feats)
            write_rows(f, "logprobs", lp)
        cases.append((os.path.relpath(ink, out), name + ".expected"))
        print(f"{name}: {len(feats)} points, {lp.shape[0]} steps, log-probabilities "
              f"{lp.min():.2f}..{lp.max():.2f}, best path {greedy(lp)!r}")
    with open(os.path.join(out, "cases.tsv"), "w") as f:
        for ink, exp in cases:
            f.write(f"{ink}\t{exp}\n")


def greedy(lp):
    s, prev = [], 0
    for b in lp.argmax(-1).tolist():
        if b != prev and b != 0:
            s.append("abcdefghijklmnopqrstuvwxyz0123456789"[b - 1])
        prev = b
    return "".join(s)


if __name__ == "__main__":
    main()
