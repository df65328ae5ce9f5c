"""Synthetic online ink of a word: a letter style's strokes laid out and varied as a hand
varies them.

  ink = make_ink(word, style, rng, level)   -> [[(x, y, t_ms), ...], ...] in window pixels

Variation: size, aspect, slant (up to 25 degrees either way), rotation, per-letter size,
position and spacing jitter blended along the word, baseline drift, an elastic warp,
joins between letters of joined styles (and sometimes of print), marks written after the
word, stroke direction, pen lifts inside a stroke, tremor, pen speed and timing.

make_ink(..., hand=True) (train.py --vary-hand) draws the word with a hand's habits
instead of the font's: stroke order and direction, joins through the pen's path, slant and
size drifting along the word, and uneven pen speed and sampling (hand_layout, pen_sample).

make_ink(..., hand=True, writer=Writer(seed, level)) writes as one person writes every time
(make_sets.py personal): the writer's slant, size, letter shapes and widths, stroke order,
joins and pen stay theirs from word to word (Writer).
"""
import math
import os
import random

import inkstyles

COMMAND_WORDS = ["IE", "Paint", "mail", "word", "ppt", "powerpnt", "excel", "access", "note",
                 "browser", "desktop", "volume", "mine", "moviemaker", "netmeeting", "reg", "task",
                 "oe", "ff", "acrobat", "pdf", "movie", "audio", "video", "web", "search", "jrnl",
                 "www", "CP", "recycle", "windows", "system32", "reboot", "Shutdown", "power",
                 "date", "Display", "uninstall", "system", "TabletPC", "computer"]

# Words that users give their own shortcuts: program names of a Linux desktop and words
# of the kind people pick for folders, documents and addresses.
SHORTCUT_WORDS = """firefox gedit thunderbird mousepad gimp inkscape vlc libreoffice writer calc
impress draw terminal xterm konsole nautilus thunar evince okular krita audacity chromium
chrome steam blender kate emacs vim gnumeric transmission rhythmbox totem eog shotwell
geany pidgin hexchat signal telegram zoom skype spotify slack discord obs kdenlive
shotcut darktable digikam gwenview dolphin nemo caja pcmanfm ristretto atril xreader
mupdf zathura filezilla remmina virtualbox keepassxc bitwarden gparted synaptic htop
code atom sublime pycharm eclipse netbeans qtcreator kicad freecad openscad
scribus calibre anki zotero jabref texmaker lyx mpv smplayer clementine amarok
quodlibet lollypop cheese guvcview simplescreenrecorder flameshot spectacle
ksnip gnome settings files music photos videos documents downloads pictures
budget taxes invoices reports notes todo diary journal recipes garden travel
school work home family projects backup scans letters contracts bank
news weather maps mail calendar contacts clock timer alarm calculator""".split()

_dictionary = None


def dictionary_words():
    global _dictionary
    if _dictionary is None:
        words = []
        path = "/usr/share/dict/american-english"
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="ignore") as f:
                for line in f:
                    w = line.strip()
                    if 2 <= len(w) <= 14 and w.isascii() and w.isalpha():
                        words.append(w.lower())
        _dictionary = sorted(set(words))
    return _dictionary


def sample_word(rng, max_len=None):
    for _ in range(100):
        r = rng.random()
        if r < 0.25:
            w = rng.choice(COMMAND_WORDS)
        elif r < 0.37:
            w = rng.choice(SHORTCUT_WORDS)
        else:
            w = rng.choice(dictionary_words())
        if max_len is None or len(w) <= max_len:
            break
    c = rng.random()
    if any(ch.isdigit() for ch in w) or c < 0.45:
        w = w.lower()
    elif c < 0.70:
        w = w[:1].upper() + w[1:].lower()
    else:
        w = w.upper()
    return w


class _Smooth:
    """A smooth random function of one variable (sum of a few sines)."""

    def __init__(self, rng, amp, freq_lo, freq_hi, n=3):
        self.terms = [(rng.uniform(freq_lo, freq_hi), rng.uniform(0, 2 * math.pi),
                       rng.uniform(-amp, amp)) for _ in range(n)]

    def __call__(self, v):
        return sum(a * math.sin(f * v + p) for f, p, a in self.terms)

    def many(self, v):
        """The function at each value of the numpy array v."""
        import numpy as np
        return sum(a * np.sin(f * v + p) for f, p, a in self.terms)


def _length(s):
    return sum(math.dist(a, b) for a, b in zip(s, s[1:]))


def mixed_style(rng, styles):
    """A letter style no font has: each letter from one of two fonts of the same kind
    (joined or not), so that the network learns letters rather than whole fonts."""
    a = rng.choice(styles)
    same = [s for s in styles if s.joined == a.joined and s is not a]
    if not same:
        return a
    b = rng.choice(same)
    glyphs = dict(a.glyphs)
    for ch, g in b.glyphs.items():
        if rng.random() < 0.5:
            glyphs[ch] = g
    return inkstyles.Style(a.name + "+" + b.name, glyphs, a.joined)


def _reshape_glyph(strokes, rng, level):
    """One letter's own shape change: width, slant and the height of its middle part
    (how tall a writer's small letters and loops are relative to the rest)."""
    pts = [p for s in strokes for p in s]
    if not pts:
        return strokes
    y0 = min(p[1] for p in pts)
    y1 = max(p[1] for p in pts)
    h = max(y1 - y0, 1e-6)
    width = 1.0 + rng.uniform(-0.12, 0.12) * level
    slant = rng.uniform(-0.12, 0.12) * level
    bulge = rng.uniform(-0.08, 0.08) * level
    mid = (y0 + y1) / 2
    out = []
    for s in strokes:
        q = []
        for x, y in s:
            t = (y - y0) / h
            q.append((x * width + slant * (y - mid), y + bulge * h * math.sin(math.pi * t)))
        out.append(q)
    return out


def _place_letters(word, style, rng, level, reshape, writer=None):
    """Each letter's strokes placed along the word in style units (capital height ~1,
    baseline at y = 0), with per-letter size, height and rotation jitter blended along
    the word (and with `reshape`, each letter's own shape change): one list of strokes
    per letter of the word. A `writer` keeps the spacing, each letter's width and, with
    `reshape`, each letter's shape."""
    letters = []
    x = 0.0
    n = len(word)
    # Per-letter jitter at the letters' positions, blended along the word.
    knots = [(rng.uniform(-0.09, 0.09) * level, rng.uniform(-0.06, 0.06) * level,
              rng.uniform(-0.08, 0.08) * level) for _ in range(n + 1)]
    spacing = _trait(writer, "spacing", rng, lambda r: r.uniform(-0.06, 0.12) * level)
    for i, ch in enumerate(word):
        adv, strokes = style.glyphs[ch]
        if reshape:
            strokes = _reshape_glyph(strokes, writer.letter_rng("shape", ch) if writer else rng, level)
        sc0, dy0, rot0 = knots[i]
        sc1, dy1, rot1 = knots[i + 1]
        placed = []
        for s in strokes:
            pts = []
            for px, py in s:
                f = min(1.0, max(0.0, px / adv)) if adv > 0 else 0.0
                sc = 1.0 + sc0 + (sc1 - sc0) * f
                dy = dy0 + (dy1 - dy0) * f
                rot = rot0 + (rot1 - rot0) * f
                cx, cy = px - adv / 2, py + 0.5
                qx = cx * math.cos(rot) - cy * math.sin(rot)
                qy = cx * math.sin(rot) + cy * math.cos(rot)
                pts.append((x + adv / 2 + qx * sc, qy * sc - 0.5 + dy))
            placed.append(pts)
        letters.append(placed)
        x += adv * (1.0 + _trait(writer, "width:" + ch, rng, lambda r: r.uniform(-0.05, 0.08) * level)) + spacing * 0.3
    return letters


def layout(word, style, rng, level, reshape=False):
    """Strokes of the word in style units (capital height ~1), with letter jitter and
    joins (and with `reshape`, each letter's own shape change). Returns a list of
    strokes in pen order."""
    letters = _place_letters(word, style, rng, level, reshape)
    # Joins: the last body stroke of a letter flows into the next letter's first stroke.
    join_p = 0.92 if style.joined else 0.12 * level
    join_gap = 0.45 if style.joined else 0.18
    out = []
    late_marks = []
    marks_late = style.joined and rng.random() < 0.5
    for placed in letters:
        if not placed:
            continue
        lengths = [_length(s) for s in placed]
        longest = max(lengths) if lengths else 0.0
        body = [s for s, l in zip(placed, lengths) if l >= 0.3 * longest or len(placed) == 1]
        marks = [s for s, l in zip(placed, lengths) if not (l >= 0.3 * longest or len(placed) == 1)]
        for k, s in enumerate(body):
            if k == 0 and out and rng.random() < join_p and math.dist(out[-1][-1], s[0]) < join_gap:
                out[-1] = out[-1] + s
            else:
                out.append(list(s))
        if marks_late:
            late_marks.extend(marks)
        else:
            out.extend(list(m) for m in marks)
    out.extend(late_marks)
    # Some writers draw short strokes the other way round.
    for i, s in enumerate(out):
        if len(s) > 1 and _length(s) < 0.4 and rng.random() < 0.15 * level:
            out[i] = list(reversed(s))
    return out


def vary(strokes, rng, level, writer=None):
    """Global shape variation of the whole word (a `writer` keeps the slant and aspect)."""
    slant = _trait(writer, "slant", rng, lambda r: math.tan(math.radians(
        r.uniform(-12, 25) if r.random() < 0.85 else r.uniform(-25, -12))) * (0.4 + 0.6 * level))
    aspect = _trait(writer, "aspect", rng, lambda r: math.exp(r.uniform(-0.25, 0.25) * (0.5 + 0.5 * level)))
    rot = math.radians(rng.uniform(-6, 6)) * level
    drift = _Smooth(rng, 0.06 * level, 0.1, 0.5, 2)
    warp_x = _Smooth(rng, 0.05 * level, 0.8, 3.0)
    warp_y = _Smooth(rng, 0.05 * level, 0.8, 3.0)
    res = []
    for s in strokes:
        pts = []
        for x, y in s:
            x2 = x * aspect - y * slant + warp_x(y * 1.3 + x * 0.4)
            y2 = y + drift(x) + warp_y(x * 1.1 - y * 0.5)
            pts.append((x2 * math.cos(rot) - y2 * math.sin(rot), x2 * math.sin(rot) + y2 * math.cos(rot)))
        res.append(pts)
    return res


def _densify(stroke, step):
    if len(stroke) == 1:
        return list(stroke)
    out = [stroke[0]]
    for a, b in zip(stroke, stroke[1:]):
        d = math.dist(a, b)
        n = max(1, int(d / step))
        for k in range(1, n + 1):
            t = k / n
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def _place_on_window(strokes, rng, canvas, writer=None):
    """A capital height in pixels (the word shrunk to fit; a `writer`'s own size) and
    where the word goes on a window's writing area: (scale, x offset, y offset)."""
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    cap_px = _trait(writer, "size", rng, lambda r: r.uniform(22, 70))
    scale = min(cap_px, (canvas[0] - 20) / max(w, 1e-3), (canvas[1] - 10) / max(h, 1e-3))
    ox = rng.uniform(8, max(9, canvas[0] - 8 - w * scale)) - min(xs) * scale
    oy = rng.uniform(5, max(6, canvas[1] - 5 - h * scale)) - min(ys) * scale
    return scale, ox, oy


def to_window(strokes, rng, level, canvas=(400, 120)):
    """Places the word on a window's writing area and samples it as a pen at ~100 Hz."""
    scale, ox, oy = _place_on_window(strokes, rng, canvas)
    speed = rng.uniform(0.03, 0.1) * scale  # pixels per 10 ms (a letter in 100-350 ms)
    tremor = rng.uniform(0.0, 0.6) * level
    integer = rng.random() < 0.7
    t = 0.0
    ink = []
    for s in strokes:
        pts = _densify([(x * scale + ox, y * scale + oy) for x, y in s], max(0.5, speed * 0.1))
        # Sample along the path at the pen's pace.
        trace = []
        acc = 0.0
        last = None
        for i, p in enumerate(pts):
            if i:
                acc += math.dist(pts[i - 1], p)
            if last is None or acc >= speed * rng.uniform(0.7, 1.3) or i == len(pts) - 1:
                jx, jy = rng.gauss(0, tremor), rng.gauss(0, tremor)
                x, y = p[0] + jx, p[1] + jy
                if integer:
                    x, y = float(round(x)), float(round(y))
                trace.append((x, y, t))
                t += rng.choice((9, 10, 10, 11))
                acc = 0.0
                last = p
        ink.append(trace)
        t += rng.uniform(60, 250)
    return ink


def lift_pen(strokes, rng, level):
    """Some writers lift the pen inside a letter: a long stroke is split in two at a
    random point, the second part starting where the first ended."""
    out = []
    for s in strokes:
        if len(s) >= 8 and rng.random() < 0.08 * level:
            k = rng.randint(3, len(s) - 3)
            out.append(s[:k + 1])
            out.append(s[k:])
        else:
            out.append(s)
    return out


def reverse_some(ink, rng, p):
    """Each stroke of two points or more drawn the other way with probability p."""
    return [list(reversed(s)) if rng.random() < p and len(s) > 1 else list(s) for s in ink]


def swap_neighbours(ink, rng, p):
    """Each stroke swapped with the next one with probability p, in writing order."""
    out = [list(s) for s in ink]
    for i in range(len(out) - 1):
        if rng.random() < p:
            out[i], out[i + 1] = out[i + 1], out[i]
    return out


def thin(ink, k):
    """Every k-th point of each stroke, and each stroke's last."""
    return [s[::k] + ([s[-1]] if len(s) > 1 and (len(s) - 1) % k else []) for s in ink]


def vary_strokes(ink, rng):
    """The same ink as another writer, or another pen-stroke converter, might give it:
    some strokes drawn the other way, some neighbouring strokes in the other order, and
    now and then fewer points (a slower sampling or a simplified path)."""
    out = swap_neighbours(reverse_some(ink, rng, 0.2), rng, 0.15)
    if rng.random() < 0.3:
        out = thin(out, rng.choice((2, 3)))
    return out


# ---- One writer's constant habits -----------------------------------------------------
#
# Every call of make_ink draws a new hand. A person's samples of a word resemble each other
# more than another person's do: the slant, the size, how wide each letter is and how it is
# shaped, the order and direction of its strokes, the joins, the pen's pace stay theirs.
# A Writer keeps those for make_ink(..., hand=True, writer=...); without a writer the
# functions draw exactly the random numbers they drew before, so train.py's words for a
# given seed are unchanged.

class Writer:
    """One person's constant habits.

    A trait (a number: slant, size, a letter's width, the pen's speed...) is drawn once
    per writer from a generator seeded by the writer's seed and the trait's name, so it
    does not depend on which words the writer wrote before; each sample's value is then
    pulled towards it, value = trait + spread * (fresh - trait), where `fresh` is drawn
    from the same distribution as for an unknown hand: with `spread` 0 every sample has
    the writer's value, with 1 each sample is a new hand's. A habit (a choice: dots and
    bars last or not, the digitizer's rate) is the writer's every time, and so are each
    letter's shape change and its strokes' order and direction (letter_rng). What stays
    each sample's own: the letters' jitter along the word, the slant's and size's drift,
    the warp, the rotation, where the word lies on the writing area, the pen's lifts,
    hooks and tremor. `level` is how far the writer's hand is from the font (make_ink's
    level)."""

    def __init__(self, seed, level, spread=0.25):
        self.seed = seed
        self.level = level
        self.spread = spread
        self._drawn = {}

    def _rng(self, name):
        # Seeded with a string: the same numbers on every machine and Python run.
        return random.Random(f"{self.seed}:{name}")

    def _own(self, name, draw):
        if name not in self._drawn:
            self._drawn[name] = draw(self._rng(name))
        return self._drawn[name]

    def trait(self, name, rng, draw):
        """The writer's value of a number, varied for one sample with `rng`."""
        own = self._own(name, draw)
        return own + self.spread * (draw(rng) - own)

    def habit(self, name, draw):
        """The writer's choice, the same for every sample."""
        return self._own(name, draw)

    def letter_rng(self, what, ch):
        """A generator that gives the same numbers for each writing of the letter ch."""
        return self._rng(f"{what}:{ch}")


def _trait(writer, name, rng, draw):
    """draw(rng), or with a writer the writer's value of it for this sample."""
    return draw(rng) if writer is None else writer.trait(name, rng, draw)


def _habit(writer, name, rng, draw):
    """draw(rng), or with a writer the writer's own choice."""
    return draw(rng) if writer is None else writer.habit(name, draw)


# ---- A hand's habits ------------------------------------------------------------------
#
# The font-made ink above is regular in ways a hand is not: strokes come in the order and
# direction the tracer walked the glyph, letters of a word stay apart unless their ends
# happen to touch, the slant and size hold along the word and the pen moves at an even
# pace. make_ink(..., hand=True) draws the word as a person would instead (train.py
# --vary-hand). None of it runs, and no random number is drawn for it, without `hand`.

def _straightness(s):
    """Distance between the ends over the length of the path (1 for a straight line)."""
    n = _length(s)
    return math.dist(s[0], s[-1]) / n if n > 1e-9 else 1.0


def _extent(s):
    xs = [p[0] for p in s]
    ys = [p[1] for p in s]
    return max(xs) - min(xs), max(ys) - min(ys)


def _loop_as_written(s):
    """A closed stroke (an o, a 0) started at its top right and drawn anticlockwise, as
    most people write it; the tracer starts it at its leftmost point either way."""
    pts = s[:-1] if math.dist(s[0], s[-1]) < 1e-9 else list(s)
    # Twice the signed area; with y pointing down, anticlockwise on screen is negative.
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(pts, pts[1:] + pts[:1]))
    if area > 0:
        pts = pts[::-1]
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    k = max(range(len(pts)), key=lambda i: 0.5 * (pts[i][0] - cx) - 0.87 * (pts[i][1] - cy))
    return pts[k:] + pts[:k + 1]


def _as_written(s, joined, entry, rng):
    """A stroke in the direction people draw it: straight downstrokes from the top, bars
    from the left, loops anticlockwise from the top right, and in print a stroke that the
    tracer began at its low end (the hook of a j, the foot of an i) from its top. In joined
    styles a letter's first stroke (`entry`) rises from the previous letter and is kept."""
    if len(s) < 2 or _length(s) < 1e-6:
        return s
    dx, dy = s[-1][0] - s[0][0], s[-1][1] - s[0][1]
    if _straightness(s) > 0.85:
        if abs(dy) > 1.2 * abs(dx) and dy < 0 and not (joined and entry):
            return s[::-1]
        if abs(dx) > 1.2 * abs(dy) and dx < 0:
            return s[::-1]
        return s
    if joined:
        return s
    if math.dist(s[0], s[-1]) < 0.12 * _length(s) and _length(s) > 0.4:
        return _loop_as_written(s)
    if -dy > 0.45 and rng.random() < 0.85:
        return s[::-1]
    return s


def _split_letter(ch, strokes, joined, rng):
    """A letter's strokes as (body, marks, delayed): the body in pen order and in the
    directions people draw it; marks (short strokes) written after the body; and the
    strokes a writer may leave for later: the dot of an i or j and the bar of a t or f.
    An i or j whose font lost its dot in tracing usually gets one."""
    if not strokes:
        return [], [], []
    lengths = [_length(s) for s in strokes]
    longest = max(lengths)
    delayed, rest = [], list(strokes)
    if ch in "ij":
        top = min(p[1] for s in strokes for p in s)
        dots = [s for s in rest if max(_extent(s)) < 0.2 and min(p[1] for p in s) <= top + 0.05
                and len(rest) > 1]
        if dots:
            delayed = dots[:1]
        elif rng.random() < 0.85:
            body_top = min((p for s in rest for p in s), key=lambda p: p[1])
            x, y = body_top[0] + rng.uniform(-0.03, 0.08), body_top[1] - rng.uniform(0.15, 0.3)
            a, n = rng.uniform(0.3, 1.4), rng.uniform(0.0, 0.05)
            delayed = [[(x, y), (x + n * math.cos(a), y + n * math.sin(a))]]
    elif ch in "tf" and len(strokes) > 1:
        tallest = max(strokes, key=lambda s: _extent(s)[1])
        for s in strokes:
            w, h = _extent(s)
            if s is not tallest and w > 2.5 * h and _straightness(s) > 0.85 and _length(s) < 0.8:
                delayed = [s]
                break
    rest = [s for s in rest if not any(s is d for d in delayed)]
    is_body = [_length(s) >= 0.3 * longest or len(strokes) == 1 for s in rest]
    body = [s for s, b in zip(rest, is_body) if b]
    marks = [s for s, b in zip(rest, is_body) if not b]
    body = [_as_written(list(s), joined, k == 0, rng) for k, s in enumerate(body)]
    marks = [_as_written(list(s), joined, False, rng) for s in marks]
    delayed = [_as_written(list(s), joined, False, rng) for s in delayed]
    return body, marks, delayed


def _drift(letters, rng, level, writer=None):
    """Slant, size and baseline changing slowly along the word: the slant wanders by up to
    about 8 degrees, the letters' height by up to about 12%, the baseline by a twentieth of
    a capital, and some writers' letters shrink towards the end of the word (by up to a
    quarter, the spacing with them)."""
    import numpy as np
    flat = [p for parts in letters for group in parts for s in group for p in s]
    if not flat:
        return letters
    pts = np.asarray(flat, dtype=float)
    x0 = pts[:, 0].min()
    width = max(pts[:, 0].max() - x0, 1e-3)
    slant = _Smooth(rng, 0.07 * level, 1.0, 4.0, 2)
    height = _Smooth(rng, 0.06 * level, 1.0, 5.0, 2)
    base = _Smooth(rng, 0.025 * level, 1.0, 6.0, 2)
    shrink = _trait(writer, "shrink", rng, lambda r: max(0.0, r.uniform(-0.1, 0.25)) * min(1.0, level))
    # u runs from 0 at the word's left edge to 1 at its right one.
    u = (pts[:, 0] - x0) / width
    y = pts[:, 1] * (1.0 - shrink * u) * (1.0 + height.many(u)) + base.many(u)
    x = x0 + (pts[:, 0] - x0) * (1.0 - shrink * u / 2) - y * slant.many(u)
    moved = iter(zip(x.tolist(), y.tolist()))
    return [tuple([[next(moved) for _ in s] for s in group] for group in parts) for parts in letters]


def _connector(a, b, n_per_unit=12):
    """The pen's path from the end of stroke a to the start of stroke b: a curve that
    leaves a in its last direction and arrives in b's first (a cubic Hermite curve, its
    tangents shortened when they point away, so that it makes no loop)."""
    p, q = a[-1], b[0]
    d = math.dist(p, q)
    if d < 1e-6:
        return []

    def unit(u, v):
        n = math.dist(u, v)
        return ((v[0] - u[0]) / n, (v[1] - u[1]) / n) if n > 1e-9 else (0.0, 0.0)

    t0 = unit(a[max(0, len(a) - 3)], a[-1])
    t1 = unit(b[0], b[min(len(b) - 1, 2)])
    ux, uy = (q[0] - p[0]) / d, (q[1] - p[1]) / d
    m0 = d * 0.8 * max(0.15, t0[0] * ux + t0[1] * uy)
    m1 = d * 0.8 * max(0.15, t1[0] * ux + t1[1] * uy)
    n = max(2, int(d * n_per_unit))
    out = []
    for k in range(1, n):
        t = k / n
        h00, h10 = 2 * t ** 3 - 3 * t ** 2 + 1, t ** 3 - 2 * t ** 2 + t
        h01, h11 = -2 * t ** 3 + 3 * t ** 2, t ** 3 - t ** 2
        out.append((h00 * p[0] + h10 * m0 * t0[0] + h01 * q[0] + h11 * m1 * t1[0],
                    h00 * p[1] + h10 * m0 * t0[1] + h01 * q[1] + h11 * m1 * t1[1]))
    return out


def _merge_bars(late):
    """The bars of neighbouring t's and f's (tt, ft) drawn as one stroke, as many do."""
    out = []
    for i, kind, s in late:
        if out and kind == "bar" and out[-1][1] == "bar" and out[-1][0] == i - 1 \
                and abs(out[-1][2][-1][1] - s[0][1]) < 0.15:
            _, _, prev = out.pop()
            out.append((i, "bar", [prev[0], s[-1]]))
        else:
            out.append((i, kind, s))
    return out


def hand_layout(word, style, rng, level, reshape=False, writer=None):
    """The word's strokes in style units as a person writes them: strokes in the order and
    direction of a hand (_split_letter), the dots and bars after their letter or after the
    whole word, slant and size drifting along the word (_drift), and the pen staying down
    from one letter to the next (or from one part of a letter to the next) when they are
    near, through a short curved path: joined styles nearly always, print for some
    writers. A `writer` writes each letter in its own order and directions every time and
    keeps how often and how far it joins and whether it leaves dots and bars for last."""
    letters = _place_letters(word, style, rng, level, reshape, writer)
    letters = [_split_letter(ch, strokes, style.joined, writer.letter_rng("order", ch) if writer else rng)
               for ch, strokes in zip(word, letters)]
    letters = _drift(letters, rng, level, writer)
    if style.joined:
        join_p = _trait(writer, "join", rng, lambda r: r.uniform(0.8, 1.0))
        join_gap = _trait(writer, "join_gap", rng, lambda r: r.uniform(0.45, 0.8))
        inner_p, inner_gap = _trait(writer, "inner_join", rng, lambda r: r.uniform(0.6, 1.0)), 0.35
        late_p = 0.75
    else:
        join_p = _trait(writer, "join", rng, lambda r: 0.0 if r.random() < 0.5 else r.uniform(0.3, 0.9))
        join_gap = _trait(writer, "join_gap", rng, lambda r: r.uniform(0.25, 0.5))
        inner_p, inner_gap = join_p * 0.7, 0.3
        late_p = 0.35
    marks_late = _habit(writer, "marks_late", rng, lambda r: r.random() < late_p)
    out, late = [], []
    for i, (body, marks, delayed) in enumerate(letters):
        for k, s in enumerate(body):
            p, gap = (inner_p, inner_gap) if k else (join_p, join_gap)
            if out and rng.random() < p and math.dist(out[-1][-1], s[0]) < gap:
                out[-1] = out[-1] + _connector(out[-1], s) + s
            else:
                out.append(list(s))
        if marks_late:
            late.extend((i, "bar" if _extent(s)[0] > 0.15 and _extent(s)[0] > 2.5 * _extent(s)[1]
                         else "mark", s) for s in marks + delayed)
        else:
            out.extend(list(s) for s in marks + delayed)
    late = _merge_bars(late)
    if _habit(writer, "late_backwards", rng, lambda r: r.random() < 0.2):
        late.reverse()  # going back along the word from its end
    out.extend(list(s) for _, _, s in late)
    return out


def pen_sample(strokes, rng, level, canvas=(400, 120), writer=None):
    """Places the word on a window's writing area (as to_window does) and samples it as a
    digitizer samples a moving pen: at a fixed rate (60-200 Hz) in time, the pen slowing
    at the ends of a stroke and in bends (its speed falling with the cube root of the
    bend's radius, as measured of hand movements) and running fast on straight parts, so
    that points crowd at corners and thin out on long runs; with a little white and slow
    jitter and, now and then, a hook where the pen leaves the paper towards the next
    stroke. The features resample the path evenly, so what they see of this is where the
    path is cut short between sparse points, the jitter and the hooks.

    All strokes are followed at once (numpy over the whole word): a word has about twenty
    strokes, and stroke by stroke the cost would be numpy's per-call overhead. A `writer`
    keeps the size, the pen's pace and jitter and the digitizer's rate."""
    import numpy as np
    scale, ox, oy = _place_on_window(strokes, rng, canvas, writer)
    paths = [np.asarray(s, dtype=float).reshape(-1, 2) * scale + (ox, oy) for s in strokes]
    # Speeds and distances are in heights of the word's ink (the unit of the features),
    # not of a capital: a word of small letters is written at its own size's pace.
    ys = np.concatenate([pth[:, 1] for pth in paths])
    unit = max(float(ys.max() - ys.min()), 0.3 * scale)
    rate = _habit(writer, "rate", rng, lambda r: r.choice((60, 75, 100, 100, 120, 133, 200)))
    period = 1000.0 / rate
    # pixels per ms: 4-10 heights a second
    vmax = _trait(writer, "speed", rng, lambda r: r.uniform(4.0, 10.0)) * unit / 1000.0
    ramp = _trait(writer, "ramp", rng, lambda r: r.uniform(0.03, 0.12)) * unit  # pixels to reach speed and to stop
    bend = _trait(writer, "bend", rng, lambda r: r.uniform(0.2, 0.6)) * unit  # radius below which the pen slows
    tremor = _trait(writer, "tremor", rng, lambda r: r.uniform(0.0, 0.4)) * level
    wobble = _trait(writer, "wobble", rng, lambda r: r.uniform(0.0, 0.008)) * unit * level
    hook_p = 0.15 * level
    integer = _habit(writer, "integer", rng, lambda r: r.random() < 0.7)
    nrng = np.random.default_rng(rng.getrandbits(32))
    step = max(0.3, unit * 0.015)  # the path is followed in steps of a 66th of the height
    for i, pth in enumerate(paths):
        if i + 1 < len(paths) and len(pth) > 1 and rng.random() < hook_p:
            away = paths[i + 1][0] - pth[-1]
            n = float(np.hypot(*away))
            if n > 1e-6:
                paths[i] = np.vstack([pth, pth[-1] + away / n * rng.uniform(0.015, 0.04) * unit])

    # Every stroke's polyline on one arc-length axis, a unit of gap between strokes.
    lengths = []
    for pth in paths:
        lengths.append(np.hypot(*np.diff(pth, axis=0).T) if len(pth) > 1 else np.zeros(0))
    totals = np.array([float(g.sum()) for g in lengths])
    moving = totals >= step  # the others are dots: the pen rests a few samples
    idx = np.flatnonzero(moving)
    sampled = {}
    if len(idx):
        offsets = np.concatenate(([0.0], np.cumsum(totals[idx] + 1.0)[:-1]))
        axis = np.concatenate([o + np.concatenate(([0.0], np.cumsum(lengths[i]))) for o, i in zip(offsets, idx)])
        px = np.concatenate([paths[i][:, 0] for i in idx])
        py = np.concatenate([paths[i][:, 1] for i in idx])
        # Points every `step` along each stroke (at least three), stroke by stroke.
        counts = np.maximum(3, (totals[idx] / step).astype(int) + 1)
        h = totals[idx] / (counts - 1)
        first = np.concatenate(([0], np.cumsum(counts)[:-1]))
        local = (np.arange(counts.sum()) - np.repeat(first, counts)) * np.repeat(h, counts)
        along = np.repeat(offsets, counts) + local
        dense = np.stack([np.interp(along, axis, px), np.interp(along, axis, py)], axis=1)
        owner = np.repeat(np.arange(len(idx)), counts)
        inside = owner[1:] == owner[:-1]  # steps within a stroke (not from one to the next)
        d = np.diff(dense, axis=0)
        turn = np.abs(np.arctan2(d[1:, 0] * d[:-1, 1] - d[1:, 1] * d[:-1, 0], (d[1:] * d[:-1]).sum(axis=1)))
        turn = np.concatenate(([0.0], turn)) * inside * np.concatenate(([True], inside[:-1]))
        w = max(1, min(len(turn), int(0.04 * unit / step)))  # bends over a 25th of the height
        seg_h = np.repeat(h, counts)[1:]
        curvature = np.convolve(turn, np.ones(w) / w, mode="same") / seg_h
        v = vmax * np.minimum(1.0, (1.0 / np.maximum(bend * curvature, 1e-9)) ** (1.0 / 3.0))
        mid = (local[1:] + local[:-1]) / 2
        total = np.repeat(totals[idx], counts)[1:]
        v *= np.maximum(0.08, np.minimum(1.0, np.sqrt(np.maximum(mid, 0.0) / ramp)) *
                        np.minimum(1.0, np.sqrt(np.maximum(total - mid, 0.0) / ramp)))
        # The pen's clock along the dense path; a millisecond between strokes keeps it rising.
        clock = np.concatenate(([0.0], np.cumsum(np.where(inside, seg_h / v, 1.0))))
        start = clock[first]
        duration = clock[first + counts - 1] - start
        # Samples every period from each stroke's start, and its end where the pen lifts.
        n_samples = np.floor(duration / period).astype(int) + 2
        sfirst = np.concatenate(([0], np.cumsum(n_samples)[:-1]))
        k = np.arange(n_samples.sum()) - np.repeat(sfirst, n_samples)
        times = np.minimum(k * period, np.repeat(duration, n_samples))
        at = np.repeat(start, n_samples) + times
        xy = np.stack([np.interp(at, clock, dense[:, 0]), np.interp(at, clock, dense[:, 1])], axis=1)
        for j, i in enumerate(idx):
            sampled[i] = (xy[sfirst[j]:sfirst[j] + n_samples[j]], times[sfirst[j]:sfirst[j] + n_samples[j]])
    for i in np.flatnonzero(~moving):
        n = max(1, int(rng.uniform(20, 80) / period))
        sampled[i] = (np.repeat(paths[i][:1], n, axis=0), np.arange(n) * period)

    xy = np.concatenate([sampled[i][0] for i in range(len(paths))])
    xy = xy + nrng.normal(0.0, 1.0, xy.shape) * tremor
    xy = xy + np.cumsum(nrng.normal(0.0, 1.0, xy.shape), axis=0) * (wobble / math.sqrt(len(xy)))
    if integer:
        xy = np.round(xy)
    xy = xy.tolist()
    t = 0.0
    ink = []
    pos = 0
    for i, pth in enumerate(paths):
        times = sampled[i][1]
        ink.append([(x, y, tt) for (x, y), tt in zip(xy[pos:pos + len(times)], np.round(t + times).tolist())])
        pos += len(times)
        t += float(times[-1])
        if i + 1 < len(paths):
            t += math.dist(pth[-1], paths[i + 1][0]) / (vmax * rng.uniform(0.6, 1.2)) + rng.uniform(30, 150)
    return ink


def make_ink(word, style, rng, level=None, reshape=False, hand=False, writer=None):
    """The word's ink in window pixels. With `hand`, drawn with a hand's habits (stroke
    order and direction, joins, drift along the word, pen speed and sampling; see
    hand_layout and pen_sample) instead of the font's regular ones; with a `writer` too
    (only with `hand`), those of one person (Writer), at the writer's level unless given."""
    if writer is not None:
        if not hand:
            raise ValueError("a writer writes with a hand's habits: make_ink(..., hand=True, writer=...)")
        if level is None:
            level = writer.level
    if level is None:
        r = rng.random()
        level = rng.uniform(0.2, 0.5) if r < 0.3 else rng.uniform(0.5, 1.0) if r < 0.8 else rng.uniform(1.0, 1.5)
    if hand:
        strokes = hand_layout(word, style, rng, level, reshape, writer)
        strokes = lift_pen(vary(strokes, rng, level, writer), rng, level)
        return pen_sample(strokes, rng, level, writer=writer)
    return to_window(lift_pen(vary(layout(word, style, rng, level, reshape), rng, level), rng, level), rng, level)
