#!/usr/bin/python3
"""Makes labelled ink sets for tuning and measuring the recognizer, as InkML files with a
labels.tsv beside them (file, word, font, seed, distort), the layout of shared/inkdata/dev.

  make_sets.py validation DIR [--per-command N] [--others N] [--seed S]
      words in the letter styles kept out of training (inkstyles.VALIDATION_STYLES):
      every command word N times (default 4) and N other words (default 400), in lower,
      Title and UPPER case
  make_sets.py nonword DIR [--count N] [--seed S]
      ink that is no word at all: zigzags, loops, spirals, lines, crossings, hatching,
      dots, scrawls, shapes (default 300); the word column is empty

A set made with another --seed than the default is a second sample of the same styles and
kinds: tune on the default set, then measure the chosen tuning on the other one.
  make_sets.py words DIR STYLE SEED WORD...
      given words in one letter style (test fixtures)
  make_sets.py personal DIR [--per-word N] [--others N] [--seed S]
      writers who each write with a hand's habits in one letter style kept out of training,
      two writers a style, each with habits of their own (gen.Writer: slant, size, letter
      shapes and widths, stroke order, joins, pen): every command word but the
      session-ending ones N times (default 8), in the case the writer writes it in
      (lower mostly), then N other words (default 60, lower case mostly). labels.tsv has a
      `writer` column too; a writer's samples of a word are in the order written, in
      rounds (each command word once, then again), so the first k of each word are the
      ones to teach (bench/ink_accuracy.py --personal). distort is the writer's level.

Sets are made afresh from fixed seeds, so they are the same on every machine that has the
same fonts.
"""
import argparse
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen  # noqa: E402
import inkstyles  # noqa: E402

CANVAS = (400, 120)


def inkml(traces):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<ink xmlns="http://www.w3.org/2003/InkML">',
             '  <definitions>', '    <context xml:id="ctx0">', '      <traceFormat>',
             '        <channel name="X" type="integer" units="px"/>',
             '        <channel name="Y" type="integer" units="px"/>',
             '        <channel name="T" type="integer" units="ms"/>',
             '      </traceFormat>', '    </context>', '  </definitions>',
             f'  <annotation type="canvas">{CANVAS[0]} {CANVAS[1]}</annotation>']
    for i, tr in enumerate(traces):
        pts = ", ".join(f"{int(round(x))} {int(round(y))} {int(round(t))}" for x, y, t in tr)
        lines.append(f'  <trace xml:id="t{i}" contextRef="#ctx0">{pts}</trace>')
    lines.append("</ink>")
    return "\n".join(lines) + "\n"


def write_set(outdir, samples, writers=None):
    """samples: (word, style, seed, level, traces); writers: each sample's writer, for a
    `writer` column after the others."""
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "labels.tsv"), "w", encoding="utf-8") as lab:
        lab.write("file\tword\tfont\tseed\tdistort" + ("\twriter" if writers else "") + "\n")
        for i, (word, style, seed, level, traces) in enumerate(samples, 1):
            name = f"x{i:04d}.inkml"
            with open(os.path.join(outdir, name), "w", encoding="utf-8") as f:
                f.write(inkml(traces))
            lab.write(f"{name}\t{word}\t{style}\t{seed}\t{level:.2f}" + (f"\t{writers[i - 1]}" if writers else "") + "\n")


def cased(word, rng):
    if any(c.isdigit() for c in word):
        return word.lower()
    r = rng.random()
    if r < 0.55:
        return word.lower()
    if r < 0.80:
        return word[:1].upper() + word[1:].lower()
    return word.upper()


def other_words(cmd):
    """The words that are no command word that the validation sets draw from."""
    pool = [w for w in gen.dictionary_words() if w not in cmd and 3 <= len(w) <= 10]
    return pool + [w for w in gen.SHORTCUT_WORDS if w not in cmd]


def validation(outdir, per_command, others, seed=20261213):
    styles = inkstyles.all_styles(only_validation=True)
    rng = random.Random(seed)
    cmd = {w.lower() for w in gen.COMMAND_WORDS}
    pool = other_words(cmd)
    words = [w for w in gen.COMMAND_WORDS for _ in range(per_command)] + rng.sample(pool, others)
    samples = []
    for w in words:
        for _ in range(20):
            st = rng.choice(styles)
            word = cased(w, rng)
            if st.has(word):
                break
        seed = rng.randrange(1 << 30)
        level = rng.uniform(0.3, 1.2)
        samples.append((word, st.name, seed, level, gen.make_ink(word, st, random.Random(seed), level)))
    write_set(outdir, samples)


# ---- one writer's words ----------------------------------------------------------------

def _bench():
    """bench/ink_accuracy.py, whose command words the personal sets teach."""
    sys.dont_write_bytecode = True  # nothing written into bench/
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "bench"))
    import ink_accuracy
    return ink_accuracy


def validation_styles():
    """The letter styles kept out of training, by name (only those are traced)."""
    styles = [inkstyles.hershey_style(n.split(":", 1)[1]) for n in inkstyles.VALIDATION_STYLES
              if n.startswith("hershey:")]
    for name, pattern, joined in inkstyles.OUTLINE_FONTS:
        if name in inkstyles.VALIDATION_STYLES:
            st = inkstyles.outline_style(name, pattern, joined)
            if st is None:
                sys.exit(f"make_sets.py: the font of {name} is not installed (tools/inkmodel/fetch-fonts.sh)")
            styles.append(st)
    return sorted(styles, key=lambda st: st.name)


def writer_case(word, rng):
    """How a writer writes a word: lower case mostly, now and then Title, rarely UPPER."""
    if any(c.isdigit() for c in word):
        return word.lower()
    r = rng.random()
    return word.lower() if r < 0.8 else word[:1].upper() + word[1:].lower() if r < 0.95 else word.upper()


WRITERS_PER_STYLE = 2


def personal(outdir, per_word, others, seed=20261214):
    bench = _bench()
    commands = sorted(bench.command_words() - bench.session_ending_words())
    pool = other_words(bench.command_words() | {w.lower() for w in gen.COMMAND_WORDS})
    rng = random.Random(seed)
    samples, writers = [], []
    for st in validation_styles():
        for n in range(1, WRITERS_PER_STYLE + 1):
            name = f"{st.name}.{n}"
            # How far the hand is from the font (from a neat hand to a loose one, the
            # validation sets' range and a little more), and how much its samples differ.
            writer = gen.Writer(rng.randrange(1 << 30), level=rng.uniform(0.5, 1.4), spread=rng.uniform(0.15, 0.35))
            spelled = {}
            for w in commands:
                spelled[w] = writer_case(w, rng)
                if not st.has(spelled[w]):
                    spelled[w] = w
            words = [spelled[w] for _ in range(per_word) for w in commands if st.has(spelled[w])]
            words += [writer_case(w, rng) for w in rng.sample([w for w in pool if st.has(w)], others)]
            for word in words:
                if not st.has(word):
                    word = word.lower()
                s = rng.randrange(1 << 30)
                ink = gen.make_ink(word, st, random.Random(s), reshape=True, hand=True, writer=writer)
                samples.append((word, st.name, s, writer.level, ink))
                writers.append(name)
            print(f"{name}: {len(words)} words", file=sys.stderr)
    write_set(outdir, samples, writers)


# ---- ink that is no word -------------------------------------------------------------

def _poly(points, n):
    """n points along a polyline."""
    seg = [math.dist(a, b) for a, b in zip(points, points[1:])]
    total = sum(seg) or 1.0
    out = []
    for k in range(n):
        d = total * k / max(1, n - 1)
        for (a, b), s in zip(zip(points, points[1:]), seg):
            if d <= s or (a, b) == (points[-2], points[-1]):
                t = 0 if s == 0 else min(1.0, d / s)
                out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
                break
            d -= s
    return out


def shape_strokes(kind, rng):
    """Strokes in units of about one letter height (y down)."""
    if kind == "zigzag":
        n = rng.randint(3, 14)
        w = rng.uniform(0.25, 0.7)
        pts = [(i * w, 0.0 if i % 2 == 0 else rng.uniform(0.6, 1.2)) for i in range(n + 1)]
        return [pts]
    if kind == "loops":
        n = rng.randint(3, 10)
        r = rng.uniform(0.25, 0.5)
        adv = rng.uniform(0.3, 0.8)
        pts = [(t / 8 * adv / (2 * math.pi) * 8 + r * math.cos(t + math.pi), -r * math.sin(t) * rng.uniform(0.8, 1.4))
               for t in [k * 2 * math.pi / 24 for k in range(24 * n)]]
        return [pts]
    if kind == "spiral":
        turns = rng.uniform(2, 6)
        pts = [((0.1 + 0.6 * t / (2 * math.pi * turns)) * math.cos(t), (0.1 + 0.6 * t / (2 * math.pi * turns)) * math.sin(t))
               for t in [k * 0.2 for k in range(int(2 * math.pi * turns / 0.2))]]
        return [pts if rng.random() < 0.5 else pts[::-1]]
    if kind == "line":
        n = rng.randint(1, 3)
        out = []
        for _ in range(n):
            a = rng.choice([0, 0, math.pi / 2, rng.uniform(0, math.pi)])
            length = rng.uniform(0.8, 5.0)
            x0, y0 = rng.uniform(0, 2), rng.uniform(0, 1)
            out.append(_poly([(x0, y0), (x0 + length * math.cos(a), y0 + length * math.sin(a))], 12))
        return out
    if kind == "crossing":
        c = rng.choice(["x", "#", "+", "xx"])
        s = rng.uniform(0.8, 2.0)
        if c == "x":
            return [_poly([(0, 0), (s, s)], 8), _poly([(s, 0), (0, s)], 8)]
        if c == "+":
            return [_poly([(0, s / 2), (s, s / 2)], 8), _poly([(s / 2, 0), (s / 2, s)], 8)]
        if c == "xx":
            return [_poly([(0, 0), (s, s)], 8), _poly([(s, 0), (0, s)], 8),
                    _poly([(1.3 * s, 0), (2.3 * s, s)], 8), _poly([(2.3 * s, 0), (1.3 * s, s)], 8)]
        return [_poly([(0, s / 3), (s, s / 3)], 8), _poly([(0, 2 * s / 3), (s, 2 * s / 3)], 8),
                _poly([(s / 3, 0), (s / 3, s)], 8), _poly([(2 * s / 3, 0), (2 * s / 3, s)], 8)]
    if kind == "hatching":
        n = rng.randint(4, 14)
        a = rng.uniform(-1.2, 1.2)
        gap = rng.uniform(0.15, 0.4)
        ln = rng.uniform(0.5, 1.3)
        return [_poly([(i * gap, 0), (i * gap + ln * math.sin(a), ln * math.cos(a))], 6) for i in range(n)]
    if kind == "dots":
        n = rng.randint(2, 9)
        out = []
        for _ in range(n):
            x, y = rng.uniform(0, 4), rng.uniform(0, 1)
            out.append([(x, y), (x + rng.uniform(-0.02, 0.02), y + rng.uniform(-0.02, 0.02))])
        return out
    if kind == "scrawl":
        n = rng.randint(1, 3)
        out = []
        for _ in range(n):
            x, y, a = rng.uniform(0, 2), rng.uniform(0, 1), rng.uniform(0, 2 * math.pi)
            pts = []
            for _ in range(rng.randint(30, 120)):
                a += rng.gauss(0, 0.5)
                x += 0.08 * math.cos(a)
                y += 0.08 * math.sin(a)
                y = min(1.2, max(-0.2, y))
                pts.append((x, y))
            out.append(pts)
        return out
    if kind == "circle":
        n = rng.randint(1, 3)
        out = []
        for i in range(n):
            r = rng.uniform(0.3, 0.9)
            cx = i * 2.2 * r
            pts = [(cx + r * math.cos(t), r * math.sin(t) * rng.uniform(0.6, 1.0)) for t in [k * 2 * math.pi / 32 for k in range(34)]]
            out.append(pts)
        return out
    if kind == "wave":
        n = rng.uniform(2, 8)
        amp = rng.uniform(0.15, 0.5)
        return [[(t * 0.25, amp * math.sin(t * 1.2)) for t in [k * 0.2 for k in range(int(n * 10))]]]
    if kind == "box":
        w, h = rng.uniform(1, 4), rng.uniform(0.6, 1.2)
        pts = [(0, 0), (w, 0), (w, h), (0, h), (0, 0)]
        return [_poly(pts, 30)]
    if kind == "star":
        pts = [(math.cos(k * 4 * math.pi / 5 - math.pi / 2), math.sin(k * 4 * math.pi / 5 - math.pi / 2)) for k in range(6)]
        return [_poly(pts, 30)]
    if kind == "check":
        return [_poly([(0, 0.5), (0.4, 1.0), (1.4, -0.3)], 12)]
    if kind == "arrow":
        return [_poly([(0, 0.5), (3, 0.5)], 12), _poly([(2.5, 0.1), (3, 0.5), (2.5, 0.9)], 8)]
    raise ValueError(kind)


NONWORD_KINDS = ["zigzag", "loops", "spiral", "line", "crossing", "hatching", "dots", "scrawl", "circle",
                 "wave", "box", "star", "check", "arrow"]


def nonword_ink(kind, rng):
    strokes = shape_strokes(kind, rng)
    level = rng.uniform(0.2, 1.0)
    # A hand's variation over the shape (slant, warp, drift) as for words.
    strokes = gen.vary([[(x, y - 0.5) for x, y in s] for s in strokes], rng, level)
    return gen.to_window(strokes, rng, level, CANVAS)


def nonword(outdir, count, seed=424242):
    rng = random.Random(seed)
    samples = []
    for i in range(count):
        kind = NONWORD_KINDS[i % len(NONWORD_KINDS)]
        seed = rng.randrange(1 << 30)
        samples.append(("", kind, seed, 0.0, nonword_ink(kind, random.Random(seed))))
    write_set(outdir, samples)


def words(outdir, style_name, seed, wordlist):
    styles = {s.name: s for s in inkstyles.all_styles(include_validation=True)}
    st = styles[style_name]
    samples = []
    for i, w in enumerate(wordlist):
        s = seed + i
        samples.append((w, st.name, s, 0.6, gen.make_ink(w, st, random.Random(s), 0.6)))
    write_set(outdir, samples)


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    v = sub.add_parser("validation")
    v.add_argument("dir")
    v.add_argument("--per-command", type=int, default=4)
    v.add_argument("--others", type=int, default=400)
    v.add_argument("--seed", type=int, default=20261213)
    n = sub.add_parser("nonword")
    n.add_argument("dir")
    n.add_argument("--count", type=int, default=300)
    n.add_argument("--seed", type=int, default=424242)
    w = sub.add_parser("words")
    w.add_argument("dir")
    w.add_argument("style")
    w.add_argument("seed", type=int)
    w.add_argument("words", nargs="+")
    p = sub.add_parser("personal")
    p.add_argument("dir")
    p.add_argument("--per-word", type=int, default=8)
    p.add_argument("--others", type=int, default=60)
    p.add_argument("--seed", type=int, default=20261214)
    a = ap.parse_args()
    if a.cmd == "validation":
        validation(a.dir, a.per_command, a.others, a.seed)
    elif a.cmd == "nonword":
        nonword(a.dir, a.count, a.seed)
    elif a.cmd == "personal":
        personal(a.dir, a.per_word, a.others, a.seed)
    else:
        words(a.dir, a.style, a.seed, a.words)


if __name__ == "__main__":
    main()
