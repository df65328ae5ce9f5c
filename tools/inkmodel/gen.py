"""Synthetic online ink of a word: a letter style's strokes laid out and varied as a hand
varies them.

  ink = make_ink(word, style, rng, level)   -> [[(x, y, t_ms), ...], ...] in window pixels

Variation: size, aspect, slant (up to 25 degrees either way), rotation, per-letter size,
position and spacing jitter blended along the word, baseline drift, an elastic warp,
joins between letters of joined styles (and sometimes of print), marks written after the
word, stroke direction, pen lifts inside a stroke, tremor, pen speed and timing.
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


def layout(word, style, rng, level, reshape=False):
    """Strokes of the word in style units (capital height ~1), with letter jitter and
    joins (and with `reshape`, each letter's own shape change). Returns a list of
    strokes in pen order."""
    letters = []
    x = 0.0
    n = len(word)
    # Per-letter jitter at the letters' positions, blended along the word.
    knots = [(rng.uniform(-0.09, 0.09) * level, rng.uniform(-0.06, 0.06) * level,
              rng.uniform(-0.08, 0.08) * level) for _ in range(n + 1)]
    spacing = rng.uniform(-0.06, 0.12) * level
    for i, ch in enumerate(word):
        adv, strokes = style.glyphs[ch]
        if reshape:
            strokes = _reshape_glyph(strokes, rng, level)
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
        x += adv * (1.0 + rng.uniform(-0.05, 0.08) * level) + spacing * 0.3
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


def vary(strokes, rng, level):
    """Global shape variation of the whole word."""
    slant = math.tan(math.radians(rng.uniform(-12, 25) if rng.random() < 0.85 else rng.uniform(-25, -12))) * (0.4 + 0.6 * level)
    aspect = math.exp(rng.uniform(-0.25, 0.25) * (0.5 + 0.5 * level))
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


def to_window(strokes, rng, level, canvas=(400, 120)):
    """Places the word on a window's writing area and samples it as a pen at ~100 Hz."""
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    cap_px = rng.uniform(22, 70)
    scale = min(cap_px, (canvas[0] - 20) / max(w, 1e-3), (canvas[1] - 10) / max(h, 1e-3))
    ox = rng.uniform(8, max(9, canvas[0] - 8 - w * scale)) - min(xs) * scale
    oy = rng.uniform(5, max(6, canvas[1] - 5 - h * scale)) - min(ys) * scale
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


def make_ink(word, style, rng, level=None, reshape=False):
    if level is None:
        r = rng.random()
        level = rng.uniform(0.2, 0.5) if r < 0.3 else rng.uniform(0.5, 1.0) if r < 0.8 else rng.uniform(1.0, 1.5)
    return to_window(lift_pen(vary(layout(word, style, rng, level, reshape), rng, level), rng, level), rng, level)
