#!/usr/bin/python3
"""Makes handwriting-like ink from Hershey vector fonts (Debian: hershey-fonts-data).

Each word is set in a Hershey font, with strokes of neighbouring letters joined where
they meet (joined script), then varied like handwriting: slant, size, stretch, baseline
drift, letter spacing and a smooth wobble of the line. Points are time-stamped as if
sampled at 100 Hz and written as InkML in a 400 x 120 canvas, one sample per file, with a
labels.tsv (file, word, font, seed, distort) beside them.

  make_ink.py validation OUTDIR      the validation set (letter styles the dev set lacks)
  make_ink.py words OUTDIR FONT SEED WORD...   given words in one font (test fixtures)
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "inkmodel"))
import inkstyles  # noqa: E402  (the Hershey font reader is shared with the trainer)

FONT_DIR = "/usr/share/hershey-fonts"
# Letter styles of the validation set: none of them is in the development set.
VALIDATION_FONTS = ["futuram", "rowmand", "scriptc", "cursive", "timesi"]
JOINED = {"scripts", "scriptc", "cursive"}

COMMANDS = ["IE", "Paint", "mail", "word", "ppt", "powerpnt", "excel", "access", "note",
            "browser", "desktop", "volume", "mine", "moviemaker", "netmeeting", "reg", "task",
            "oe", "ff", "acrobat", "pdf", "movie", "audio", "video", "web", "search", "jrnl",
            "www", "CP", "recycle", "windows", "system32", "reboot", "Shutdown", "power",
            "date", "Display", "uninstall", "system", "TabletPC", "computer"]
# Ordinary words and program names, chosen apart from the development set's words, with
# near neighbours of command words among them.
OTHERS = """robot report paints mall world pot excess notes brown desk volumes mind movies
reign tasks one fifth across pad move audit videos wet switch journal www2 cap bicycle
window systems rebut shout powder data displays install systemic tablet compute about
above after again almost always animal answer apple around basket beach became before
begin below better between bird black blue board bottle bread bridge bright brother
build butter candle carry catch cause center chance change cheap chicken child circle
clean clear clock cloud coffee color corner cotton country cover cream dance danger dark
degree dinner doctor dollar double dream drive early earth eight empty engine enjoy
enough evening every example face farmer father feather fence field figure finger flower
follow forest forget fruit future glass gold grass great green ground group happy heart
heavy horse hour house hungry island kitchen knife ladder lamp large laugh lemon letter
light little market member middle minute money monkey morning mother mountain nature
number ocean office orange paper pencil people picture planet pocket potato quiet rabbit
river rocket salt sister smile spring square station stone story street summer table
thunderbird dolphin krita audacity okular evince konsole kate emacs gnumeric inkwell
zebra quick jump vivid""".split()


def load_font(name):
    return inkstyles.load_jhf(os.path.join(FONT_DIR, name + ".jhf"))


_fonts = {}


def glyph(font, ch):
    if font not in _fonts:
        _fonts[font] = load_font(font)
    g = _fonts[font]
    i = ord(ch) - 32
    return g[i] if 0 <= i < len(g) else g[0]


def layout(word, font, rng, distort):
    """Strokes of the word in font units, letters placed with varied spacing."""
    x = 0.0
    out = []
    for ch in word:
        left, right, strokes = glyph(font, ch)
        for s in strokes:
            out.append([(x + px - left, py) for px, py in s])
        x += (right - left) * (1.0 + rng.uniform(-0.08, 0.12) * distort)
    if font in JOINED:
        joined = []
        for s in out:
            if joined and math.dist(joined[-1][-1], s[0]) < 1.6:
                joined[-1] = joined[-1] + s[1:]
            else:
                joined.append(s)
        out = joined
    return out


def vary(strokes, rng, distort):
    slant = rng.uniform(-0.25, 0.3) * distort
    stretch = 1.0 + rng.uniform(-0.15, 0.15) * distort
    rot = rng.uniform(-0.06, 0.06) * distort
    waves = [(rng.uniform(0.02, 0.08), rng.uniform(0, 6.3), rng.uniform(-0.7, 0.7) * distort) for _ in range(3)]
    res = []
    for s in strokes:
        pts = []
        for x, y in s:
            x = x * stretch - y * slant
            dx = sum(a * math.sin(f * y + p) for f, p, a in waves)
            dy = sum(a * math.sin(f * x + p + 1.0) for f, p, a in waves)
            x, y = x + dx, y + dy
            x, y = x * math.cos(rot) - y * math.sin(rot), x * math.sin(rot) + y * math.cos(rot)
            pts.append((x, y))
        res.append(pts)
    return res


def resample(stroke, step):
    if len(stroke) == 1:
        return [stroke[0], (stroke[0][0] + 0.3, stroke[0][1] + 0.3)]
    out = [stroke[0]]
    for a, b in zip(stroke, stroke[1:]):
        d = math.dist(a, b)
        n = max(1, int(d / step))
        for k in range(1, n + 1):
            t = k / n
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def to_canvas(strokes, rng, distort):
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    scale = rng.uniform(1.6, 2.6) * (1.0 + rng.uniform(-0.1, 0.1) * distort)
    scale = min(scale, 360.0 / max(w, 1.0), 100.0 / max(h, 1.0))
    ox = rng.uniform(10, max(11, 390 - w * scale)) - min(xs) * scale
    oy = rng.uniform(10, max(11, 110 - h * scale)) - min(ys) * scale
    t = 0
    traces = []
    for s in strokes:
        pts = resample([(x * scale + ox, y * scale + oy) for x, y in s], rng.uniform(2.0, 4.0))
        trace = []
        for x, y in pts:
            jx, jy = rng.uniform(-0.4, 0.4), rng.uniform(-0.4, 0.4)
            trace.append((int(round(x + jx)), int(round(y + jy)), t))
            t += rng.choice((9, 10, 10, 11))
        traces.append(trace)
        t += rng.randint(60, 200)
    return traces


def inkml(traces):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<ink xmlns="http://www.w3.org/2003/InkML">',
             '  <definitions>', '    <context xml:id="ctx0">', '      <traceFormat>',
             '        <channel name="X" type="integer" units="px"/>',
             '        <channel name="Y" type="integer" units="px"/>',
             '        <channel name="T" type="integer" units="ms"/>',
             '      </traceFormat>', '    </context>', '  </definitions>',
             '  <annotation type="canvas">400 120</annotation>']
    for i, tr in enumerate(traces):
        lines.append(f'  <trace xml:id="t{i}" contextRef="#ctx0">' + ", ".join(f"{x} {y} {t}" for x, y, t in tr) + "</trace>")
    lines.append("</ink>")
    return "\n".join(lines) + "\n"


def make(word, font, seed, distort):
    rng = random.Random(seed)
    return inkml(to_canvas(vary(layout(word, font, rng, distort), rng, distort), rng, distort))


def write_set(outdir, samples):
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "labels.tsv"), "w", encoding="utf-8") as lab:
        lab.write("file\tword\tfont\tseed\tdistort\n")
        for i, (word, font, seed, distort) in enumerate(samples, 1):
            name = f"v{i:04d}.inkml"
            with open(os.path.join(outdir, name), "w", encoding="utf-8") as f:
                f.write(make(word, font, seed, distort))
            lab.write(f"{name}\t{word}\t{font}\t{seed}\t{distort}\n")


def cased(word, rng):
    r = rng.random()
    if r < 0.7:
        return word.lower() if not any(c.isdigit() for c in word) else word.lower()
    if r < 0.85:
        return word[:1].upper() + word[1:].lower()
    return word.upper()


def main(argv):
    if len(argv) >= 3 and argv[1] == "validation":
        rng = random.Random(20261212)
        samples = []
        for w in COMMANDS:
            for _ in range(3):
                samples.append((cased(w, rng), rng.choice(VALIDATION_FONTS), rng.randrange(1 << 31), rng.choice((1, 1, 2))))
        for w in OTHERS:
            samples.append((cased(w, rng), rng.choice(VALIDATION_FONTS), rng.randrange(1 << 31), rng.choice((1, 1, 2))))
        write_set(argv[2], samples)
        return 0
    if len(argv) >= 6 and argv[1] == "words":
        font, seed = argv[3], int(argv[4])
        write_set(argv[2], [(w, font, seed + i, 1) for i, w in enumerate(argv[5:])])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
