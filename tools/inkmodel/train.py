#!/usr/bin/python3
"""Trains the trajectory network on generated ink, resuming from its checkpoint.

  train.py [--minutes M] [--checkpoint FILE] [--lr LR] [--eval-every MIN]

Run it with Debian's /usr/bin/python3, niced, on one thread:
  OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 nice -n 19 /usr/bin/python3 tools/inkmodel/train.py

Every few minutes it replaces the checkpoint (weights, optimizer state, counters) and
appends to the learning curve (curve.tsv beside the checkpoint): loss, and on evaluation
the exact-word rate, greedy and against a lexicon, on held-back generated words in the
validation letter styles and on the dev set (shared/inkdata/dev). SIGTERM or SIGINT
saves and ends.
"""
import argparse
import math
import os
import random
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402
import torch  # noqa: E402

import features  # noqa: E402
import gen  # noqa: E402
import inkstyles  # noqa: E402
import make_sets  # noqa: E402
from model import TrajectoryNet, encode, export_weights  # noqa: E402

DEV_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "inkdata", "dev"))


def log(msg):
    print(time.strftime("%H:%M:%S"), msg, flush=True)


def make_batch(samples):
    feats = [torch.from_numpy(f) for f, _ in samples]
    lengths = torch.tensor([len(f) for f in feats])
    x = torch.nn.utils.rnn.pad_sequence(feats, batch_first=True)
    targets = [torch.tensor(encode(w), dtype=torch.long) for _, w in samples]
    return x, lengths, targets


# Ink that is no word, taught as the empty reading (all blanks), so that the network says
# "nothing" for scribbles, shapes and stray marks. Circles are left out: a circle is an o.
NONWORD_KINDS = [k for k in make_sets.NONWORD_KINDS if k != "circle"]
NONWORD_SHARE = 0.06


MIXED_STYLE_SHARE = 0.35
VARY_STROKES_SHARE = 0.5
VARY_HAND_SHARE = 0.5


def generate(rng, styles, n, max_len=None, augment=False, vary_strokes=False, vary_hand=False):
    """n samples (features, word). With `augment` (training, from minute 478 on), a third
    of the words mix two fonts' letters and every letter gets a shape of its own; with
    `vary_strokes`, half the words are drawn with some strokes the other way round or in
    another order, or with fewer points (gen.vary_strokes); with `vary_hand`, half the
    words are drawn with a hand's habits (gen.make_ink's `hand`: stroke order and
    direction, joins, slant and size drifting along the word, pen speed and sampling).
    The validation words are made without any of them, so the curve stays comparable.
    Without `vary_hand` no random number is drawn for it: the same seed gives the same
    words as before it existed."""
    out = []
    while len(out) < n:
        if rng.random() < NONWORD_SHARE:
            f = features.features(make_sets.nonword_ink(rng.choice(NONWORD_KINDS), rng))
            if len(f) >= 2:
                out.append((f, ""))
            continue
        w = gen.sample_word(rng, max_len)
        st = gen.mixed_style(rng, styles) if augment and rng.random() < MIXED_STYLE_SHARE else rng.choice(styles)
        if not st.has(w):
            continue
        hand = vary_hand and rng.random() < VARY_HAND_SHARE
        ink = gen.make_ink(w, st, rng, reshape=augment, hand=hand)
        if vary_strokes and rng.random() < VARY_STROKES_SHARE:
            ink = gen.vary_strokes(ink, rng)
        f = features.features(ink)
        if len(f) < 2 or TrajectoryNet.output_length(len(f)) < 2 * len(w) + 1:
            continue
        out.append((f, w))
    return out


def greedy(lp):
    best = lp.argmax(-1).tolist()
    s, prev = [], 0
    for b in best:
        if b != prev and b != 0:
            s.append(b)
        prev = b
    return "".join(("abcdefghijklmnopqrstuvwxyz0123456789")[i - 1] for i in s)


class Lexicon:
    def __init__(self, words):
        self.words = sorted(set(w.lower() for w in words if encode(w)))
        self.targets = [torch.tensor(encode(w)) for w in self.words]
        self.cat = torch.cat(self.targets)
        self.lens = torch.tensor([len(t) for t in self.targets])

    def best(self, lp):
        t = lp.shape[0]
        n = len(self.words)
        ok = self.lens <= t
        x = lp.unsqueeze(1).expand(t, n, lp.shape[-1])
        loss = torch.nn.functional.ctc_loss(x, self.cat, torch.full((n,), t, dtype=torch.long), self.lens,
                                            reduction="none", zero_infinity=True)
        loss = torch.where(ok, loss, torch.full_like(loss, 1e9))
        return self.words[int(loss.argmin())]


def load_dev():
    items = []
    lab = os.path.join(DEV_DIR, "labels.tsv")
    if not os.path.exists(lab):
        return items
    with open(lab) as f:
        next(f)
        for line in f:
            name, word = line.split("\t")[:2]
            items.append((features.features(features.read_inkml(os.path.join(DEV_DIR, name))), word))
    return items


def evaluate(model, sets, lexicon):
    model.eval()
    res = {}
    cmd = {w.lower() for w in gen.COMMAND_WORDS}
    with torch.no_grad():
        for name, items in sets.items():
            g = lx = 0
            cg = cn = 0
            for f, w in items:
                lp, _ = model(torch.from_numpy(f).unsqueeze(0), [len(f)])
                lp = lp[:, 0, :]
                gw = greedy(lp)
                lw = lexicon.best(lp)
                g += gw == w.lower()
                lx += lw == w.lower()
                if w.lower() in cmd:
                    cn += 1
                    cg += lw == w.lower()
            n = max(1, len(items))
            res[name] = (100.0 * g / n, 100.0 * lx / n, 100.0 * cg / max(1, cn))
    model.train()
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--minutes", type=float, default=1e9)
    ap.add_argument("--checkpoint", default=os.path.join(HERE, "checkpoint", "trajectory.ckpt"))
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--eval-every", type=float, default=20.0)
    ap.add_argument("--save-every", type=float, default=10.0)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--augment", action="store_true",
                    help="mix two fonts' letters in some words and give every letter a shape of its own")
    ap.add_argument("--dropout", type=float, default=0.0,
                    help="share of the network's inner values dropped while training (regularisation)")
    ap.add_argument("--vary-strokes", action="store_true",
                    help="half the words with some strokes reversed or reordered, or fewer points")
    ap.add_argument("--vary-hand", action="store_true",
                    help="half the words written as a hand writes them: strokes in a hand's order "
                         "and direction, letters joined, slant and size drifting, uneven pen speed")
    ap.add_argument("--train-on", default="",
                    help="comma-separated validation styles to train on in this stretch; the "
                         "curve's validation words then come from the other ones")
    args = ap.parse_args()
    torch.set_num_threads(1)
    moved = {n for n in args.train_on.split(",") if n}
    unknown = moved - inkstyles.VALIDATION_STYLES
    if unknown:
        ap.error("not a validation style: " + ", ".join(sorted(unknown)))
    validation = inkstyles.VALIDATION_STYLES - moved
    if not validation:
        ap.error("at least one validation style must stay out of training")

    os.makedirs(os.path.dirname(args.checkpoint), exist_ok=True)
    curve_path = os.path.join(os.path.dirname(args.checkpoint), "curve.tsv")
    weights_path = os.path.join(os.path.dirname(args.checkpoint), "trajectory.qvw")

    model = TrajectoryNet(dropout=args.dropout)
    opt = torch.optim.Adam(model.parameters(), lr=args.lr)
    state = {"step": 0, "words": 0, "seconds": 0.0}
    if os.path.exists(args.checkpoint):
        ck = torch.load(args.checkpoint)
        model.load_state_dict(ck["model"])
        opt.load_state_dict(ck["optimizer"])
        state = ck["state"]
        log(f"resumed at step {state['step']}, {state['words']} words, {state['seconds'] / 60:.0f} min")
    for g in opt.param_groups:
        g["lr"] = args.lr
    log(f"parameters: {sum(p.numel() for p in model.parameters())}")

    styles = inkstyles.all_styles(log=log, validation=validation)
    val_styles = inkstyles.all_styles(only_validation=True, log=log, validation=validation)
    log("training styles: " + " ".join(s.name for s in styles))
    log("validation styles: " + " ".join(s.name for s in val_styles))
    vrng = random.Random(12345)
    sets = {"val": [x for x in generate(vrng, val_styles, 320) if x[1]][:300], "dev": load_dev()}
    lex_words = list(gen.COMMAND_WORDS) + [w for _, w in sets["dev"]] + [w for _, w in sets["val"]]
    lex_words += random.Random(7).sample(gen.dictionary_words(), 3000)
    lexicon = Lexicon(lex_words)

    rng = random.Random(args.seed if args.seed is not None else int(time.time()))
    # Per-letter loss as CTCLoss's "mean" gives it, but an empty target (ink that is no
    # word) counts as one letter instead of being divided by zero.
    ctc = torch.nn.CTCLoss(zero_infinity=True, reduction="none")
    stop = {"now": False}

    def on_signal(*_):
        stop["now"] = True

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    def save():
        tmp = args.checkpoint + ".tmp"
        torch.save({"model": model.state_dict(), "optimizer": opt.state_dict(), "state": state,
                    "config": model.config}, tmp)
        os.replace(tmp, args.checkpoint)
        export_weights(model, weights_path)

    if not os.path.exists(curve_path):
        with open(curve_path, "w") as f:
            f.write("step\twords\tminutes\tloss\tval_greedy\tval_lexicon\tval_cmd_lexicon\tdev_greedy\tdev_lexicon\tdev_cmd_lexicon\n")

    start = time.time()
    base_seconds = state["seconds"]
    last_save = last_eval = time.time()
    loss_acc, loss_n = 0.0, 0
    pool = []
    while not stop["now"] and (time.time() - start) / 60 < args.minutes:
        step = state["step"]
        batch_size = 16 if step < 2000 else 32
        if not pool:
            max_len = 5 if step < 1500 else (8 if step < 3000 else None)
            samples = generate(rng, styles, batch_size * 8, max_len, augment=args.augment,
                               vary_strokes=args.vary_strokes, vary_hand=args.vary_hand)
            samples.sort(key=lambda s: len(s[0]))
            pool = [samples[i:i + batch_size] for i in range(0, len(samples), batch_size)]
            rng.shuffle(pool)
        x, lengths, targets = make_batch(pool.pop())
        warm = min(1.0, (step + 1) / 100.0)
        for g in opt.param_groups:
            g["lr"] = args.lr * warm
        lp, out_len = model(x, lengths)
        target_len = torch.tensor([len(t) for t in targets])
        loss = (ctc(lp, torch.cat(targets), out_len, target_len) / target_len.clamp(min=1)).mean()
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(model.parameters(), 5.0)
        opt.step()
        state["step"] += 1
        state["words"] += len(targets)
        state["seconds"] = base_seconds + time.time() - start
        loss_acc += float(loss)
        loss_n += 1
        if state["step"] % 50 == 0:
            log(f"step {state['step']} words {state['words']} loss {loss_acc / loss_n:.3f} "
                f"{state['words'] / max(1.0, state['seconds']):.1f} w/s")
            with open(curve_path, "a") as f:
                f.write(f"{state['step']}\t{state['words']}\t{state['seconds'] / 60:.1f}\t{loss_acc / loss_n:.4f}\t\t\t\t\t\t\n")
            loss_acc, loss_n = 0.0, 0
        if time.time() - last_eval > args.eval_every * 60:
            r = evaluate(model, sets, lexicon)
            log(f"eval val {r['val']} dev {r.get('dev')}")
            with open(curve_path, "a") as f:
                v, d = r["val"], r.get("dev", (0, 0, 0))
                f.write(f"{state['step']}\t{state['words']}\t{state['seconds'] / 60:.1f}\t\t"
                        f"{v[0]:.1f}\t{v[1]:.1f}\t{v[2]:.1f}\t{d[0]:.1f}\t{d[1]:.1f}\t{d[2]:.1f}\n")
            last_eval = time.time()
        if time.time() - last_save > args.save_every * 60:
            save()
            last_save = time.time()
    save()
    log(f"saved at step {state['step']}")


if __name__ == "__main__":
    main()
