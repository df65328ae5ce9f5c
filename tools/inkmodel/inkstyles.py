"""Letter styles for synthetic pen ink: Hershey single-stroke fonts and outline
handwriting fonts turned into pen strokes.

A letter style gives, for each character, its strokes in pen order and its advance, in
units where the body of a capital letter is about 1.0 high, y pointing down and the
baseline at y = 0. Outline fonts are rendered one glyph at a time, skeletonized and the
skeleton walked as a pen would (left to right, each stroke from its leftmost end, the
letter's body first and small marks such as dots and crossbars after it). Traced glyphs
are cached per font as JSON, so a word costs only its layout.

Only the fonts listed in shared/inkdata/training-fonts.txt may be used here: Hershey's,
Debian's handwriting font packages and the listed @fontsource packages.
"""
import glob
import hashlib
import json
import math
import os

HERSHEY_DIR = "/usr/share/hershey-fonts"
CHARSET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"

# Hershey fonts with Latin letters. Joined styles link a letter to the next where the
# strokes meet.
HERSHEY_FONTS = ["futural", "futuram", "rowmans", "rowmand", "rowmant", "scripts", "scriptc",
                 "cursive", "timesr", "timesrb", "timesi", "timesib"]
HERSHEY_JOINED = {"scripts", "scriptc", "cursive"}

# Outline fonts: (name, file pattern, joined). Patterns are searched under the Debian
# font folders and the unpacked @fontsource packages (QV_FONT_DIRS, colon-separated).
OUTLINE_FONTS = [
    ("dkg-handwriting", "**/fifthhorseman/dkg.ttf", False),
    ("breip", "**/Breip*.ttf", False),
    ("dancingscript", "**/DancingScript*Regular*.[ot]tf", True),
    ("ecolier-court", "**/Ecolier-court.ttf", True),
    ("kaushanscript", "**/KaushanScript*.[ot]tf", True),
    ("comic-neue", "**/ComicNeue-Regular.[ot]tf", False),
    ("humor-sans", "**/Humor-Sans*.ttf", False),
    ("rufscript", "**/Rufscript*.[ot]tf", False),
    ("femkeklaver", "**/femkeklaver.ttf", False),
    ("bwht-build", "**/bwht/BecauseWeBuild-Regular.otf", False),
    ("bwht-learn", "**/bwht/BecauseWeLearn-Regular.otf", False),
    ("homemade-apple", "**/homemade-apple-latin-400-normal.woff", True),
    ("reenie-beanie", "**/reenie-beanie-latin-400-normal.woff", False),
    ("rock-salt", "**/rock-salt-latin-400-normal.woff", False),
    ("covered-by-your-grace", "**/covered-by-your-grace-latin-400-normal.woff", False),
    ("gloria-hallelujah", "**/gloria-hallelujah-latin-400-normal.woff", False),
    ("permanent-marker", "**/permanent-marker-latin-400-normal.woff", False),
    ("handlee", "**/handlee-latin-400-normal.woff", False),
    ("schoolbell", "**/schoolbell-latin-400-normal.woff", False),
    ("great-vibes", "**/great-vibes-latin-400-normal.woff", True),
    ("allura", "**/allura-latin-400-normal.woff", True),
    ("alex-brush", "**/alex-brush-latin-400-normal.woff", True),
    ("pacifico", "**/pacifico-latin-400-normal.woff", True),
    ("yellowtail", "**/yellowtail-latin-400-normal.woff", True),
    ("marck-script", "**/marck-script-latin-400-normal.woff", True),
    ("herr-von-muellerhoff", "**/herr-von-muellerhoff-latin-400-normal.woff", True),
    ("the-girl-next-door", "**/the-girl-next-door-latin-400-normal.woff", False),
    ("sue-ellen-francisco", "**/sue-ellen-francisco-latin-400-normal.woff", False),
    ("nanum-pen-script", "**/nanum-pen-script-latin-400-normal.woff", False),
    ("short-stack", "**/short-stack-latin-400-normal.woff", False),
    ("neucha", "**/neucha-latin-400-normal.woff", False),
    ("swanky-and-moo-moo", "**/swanky-and-moo-moo-latin-400-normal.woff", False),
    ("annie-use-your-telescope", "**/annie-use-your-telescope-latin-400-normal.woff", False),
    ("cookie", "**/cookie-latin-400-normal.woff", True),
    ("parisienne", "**/parisienne-latin-400-normal.woff", True),
    ("pinyon-script", "**/pinyon-script-latin-400-normal.woff", True),
    ("italianno", "**/italianno-latin-400-normal.woff", True),
    ("tangerine", "**/tangerine-latin-400-normal.woff", True),
    ("damion", "**/damion-latin-400-normal.woff", True),
    ("courgette", "**/courgette-latin-400-normal.woff", True),
    ("itim", "**/itim-latin-400-normal.woff", False),
    ("gaegu", "**/gaegu-latin-400-normal.woff", False),
    ("nanum-brush-script", "**/nanum-brush-script-latin-400-normal.woff", False),
]

# Allowed styles never trained on: the validation of unseen letter styles (two print,
# two joined, one of them a Hershey font).
VALIDATION_STYLES = {"hershey:cursive", "handlee", "comic-neue", "marck-script", "courgette"}

# Change it with any change to how outline glyphs are traced, so cached traces are remade.
TRACER_VERSION = "1"

FONT_DIRS = os.environ.get("QV_FONT_DIRS", "/usr/share/fonts:" + os.path.expanduser("~/.cache/quorvane-inkmodel/npm")).split(":")
CACHE_DIR = os.environ.get("QV_INKMODEL_CACHE", os.path.expanduser("~/.cache/quorvane-inkmodel"))


class Style:
    def __init__(self, name, glyphs, joined):
        self.name = name
        self.glyphs = glyphs   # char -> (advance, [stroke, ...]); stroke = [(x, y), ...]
        self.joined = joined

    def has(self, word):
        return all(c in self.glyphs for c in word)


# ---- Hershey -------------------------------------------------------------------------

def load_jhf(path):
    """The glyphs of a Hershey .jhf file in order: (left, right, strokes) in font units."""
    glyphs = []
    with open(path, encoding="latin-1") as f:
        data = f.read().split("\n")
    buf = ""
    for line in data:
        buf += line
        if len(buf) < 8:
            continue
        n = int(buf[5:8])
        if len(buf) < 8 + 2 * n:
            continue
        rec = buf[8:8 + 2 * n]
        buf = ""
        left, right = ord(rec[0]) - 82, ord(rec[1]) - 82
        strokes, cur = [], []
        for i in range(2, len(rec) - 1, 2):
            pair = rec[i:i + 2]
            if pair == " R":
                if cur:
                    strokes.append(cur)
                cur = []
            else:
                cur.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
        if cur:
            strokes.append(cur)
        glyphs.append((left, right, strokes))
    return glyphs


def hershey_style(name):
    raw = load_jhf(os.path.join(HERSHEY_DIR, name + ".jhf"))
    # Hershey: baseline at y = 9, capitals about 21 units high.
    scale = 1.0 / 21.0
    glyphs = {}
    for ch in CHARSET:
        i = ord(ch) - 32
        if i >= len(raw):
            continue
        left, right, strokes = raw[i]
        if not strokes:
            continue
        glyphs[ch] = ((right - left) * scale,
                      [[((x - left) * scale, (y - 9) * scale) for x, y in s] for s in strokes])
    return Style("hershey:" + name, glyphs, name in HERSHEY_JOINED)


# ---- Outline fonts -------------------------------------------------------------------

def find_font_file(pattern):
    for d in FONT_DIRS:
        hits = sorted(glob.glob(os.path.join(d, pattern), recursive=True))
        if hits:
            return hits[0]
    return None


def _skeleton_strokes(mask):
    """Pen strokes along the skeleton of a binary image (list of [(x, y), ...])."""
    import numpy as np
    from skimage.morphology import skeletonize
    sk = skeletonize(mask)
    h, w = sk.shape
    pix = set(zip(*np.nonzero(sk)))  # (row, col)
    nbr_offsets = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]

    def nbrs(p):
        r, c = p
        return [(r + dr, c + dc) for dr, dc in nbr_offsets if (r + dr, c + dc) in pix]

    deg = {p: len(nbrs(p)) for p in pix}
    nodes = {p for p in pix if deg[p] != 2}
    edges = []
    used_steps = set()
    for n in sorted(nodes, key=lambda p: (p[1], p[0])):
        for q in nbrs(n):
            if (n, q) in used_steps:
                continue
            path = [n, q]
            used_steps.add((n, q))
            used_steps.add((q, n))
            prev, cur = n, q
            while cur not in nodes:
                nxt = [x for x in nbrs(cur) if x != prev and (cur, x) not in used_steps]
                if not nxt:
                    break
                used_steps.add((cur, nxt[0]))
                used_steps.add((nxt[0], cur))
                prev, cur = cur, nxt[0]
                path.append(cur)
            edges.append(path)
    # Closed loops without any node (an "o" traced as a ring).
    seen = {p for e in edges for p in e}
    for p in sorted(pix - seen, key=lambda p: (p[1], p[0])):
        if p in seen:
            continue
        path = [p]
        seen.add(p)
        prev, cur = None, p
        while True:
            nxt = [x for x in nbrs(cur) if x != prev and x not in seen]
            if not nxt:
                break
            prev, cur = cur, nxt[0]
            seen.add(cur)
            path.append(cur)
        path.append(p)
        edges.append(path)
    return edges


def _chain_edges(edges, min_len):
    """Joins skeleton edges into strokes, continuing straightest through junctions."""
    edges = [e for e in edges if len(e) >= 2]
    # Drop short spurs: edges with a free end that are much shorter than the letter.
    ends = {}
    for e in edges:
        for p in (e[0], e[-1]):
            ends[p] = ends.get(p, 0) + 1
    edges = [e for e in edges if not (len(e) < min_len and (ends[e[0]] == 1) != (ends[e[-1]] == 1))]
    edges = [e for e in edges if len(e) >= 3 or len(edges) == 1]
    unused = list(range(len(edges)))
    strokes = []

    def direction(a, b):
        return math.atan2(b[0] - a[0], b[1] - a[1])

    while unused:
        # Start at the leftmost free end (degree-one point), else the leftmost point.
        best = None
        for i in unused:
            e = edges[i]
            for rev in (False, True):
                p = e[-1] if rev else e[0]
                free = ends.get(p, 0) == 1
                key = (not free, p[1], p[0])
                if best is None or key < best[0]:
                    best = (key, i, rev)
        _, i, rev = best
        unused.remove(i)
        path = list(reversed(edges[i])) if rev else list(edges[i])
        while True:
            tail = path[-1]
            k = max(0, len(path) - 6)
            d0 = direction(path[k], tail)
            cand = None
            for j in unused:
                e = edges[j]
                for r in (False, True):
                    head = e[-1] if r else e[0]
                    if abs(head[0] - tail[0]) > 1 or abs(head[1] - tail[1]) > 1:
                        continue
                    seg = list(reversed(e)) if r else e
                    d1 = direction(seg[0], seg[min(5, len(seg) - 1)])
                    turn = abs((d1 - d0 + math.pi) % (2 * math.pi) - math.pi)
                    if cand is None or turn < cand[0]:
                        cand = (turn, j, seg)
            if cand is None or cand[0] > 2.2:
                break
            unused.remove(cand[1])
            path.extend(cand[2][1:])
        strokes.append(path)
    return strokes


def trace_outline_glyph(font, ch, size):
    import numpy as np
    from PIL import Image, ImageDraw
    pad = size // 2
    left, top, right, bottom = font.getbbox(ch, anchor="ls")
    if right <= left or bottom <= top:
        return None
    w, h = right - left + 2 * pad, bottom - top + 2 * pad
    img = Image.new("L", (w, h), 0)
    ImageDraw.Draw(img).text((pad - left, pad - top), ch, font=font, fill=255, anchor="ls")
    mask = np.array(img) > 127
    if mask.sum() < 4:
        return None
    strokes = _chain_edges(_skeleton_strokes(mask), min_len=max(3, size // 12))
    origin_x, baseline_y = pad - left, pad - top
    out = []
    for s in strokes:
        pts = [((c - origin_x) / size, (r - baseline_y) / size) for r, c in s[::2] + ([s[-1]] if len(s) % 2 == 0 else [])]
        out.append(pts)
    # Body first, marks (dots, crossbars, short strokes) after it, each group by position.
    lengths = [sum(math.dist(a, b) for a, b in zip(s, s[1:])) for s in out]
    longest = max(lengths) if lengths else 0
    body = [s for s, l in zip(out, lengths) if l >= 0.3 * longest]
    marks = [s for s, l in zip(out, lengths) if l < 0.3 * longest]
    body.sort(key=lambda s: min(p[0] for p in s))
    marks.sort(key=lambda s: min(p[0] for p in s))
    return body + marks


def outline_style(name, pattern, joined, size=64):
    path = find_font_file(pattern)
    if path is None:
        return None
    os.makedirs(CACHE_DIR, exist_ok=True)
    # The traces depend on the font file and on the tracing code: a cache named after the
    # font alone would go on serving traces of an older file or tracer.
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read() + TRACER_VERSION.encode()).hexdigest()[:16]
    cache = os.path.join(CACHE_DIR, f"glyphs-{name}-{size}-{digest}.json")
    if os.path.exists(cache):
        with open(cache) as f:
            data = json.load(f)
        glyphs = {ch: (adv, strokes) for ch, (adv, strokes) in data.items()}
        return Style(name, glyphs, joined)
    from PIL import ImageFont
    font = ImageFont.truetype(path, size)
    # Scale so that a capital is about 1.0 high, as for Hershey.
    cap = font.getbbox("H", anchor="ls")
    cap_h = max(1, cap[3] - cap[1]) / size
    glyphs = {}
    for ch in CHARSET:
        strokes = trace_outline_glyph(font, ch, size)
        if not strokes:
            continue
        adv = font.getlength(ch) / size
        glyphs[ch] = (adv / cap_h, [[(x / cap_h, y / cap_h) for x, y in s] for s in strokes])
    tmp = cache + ".tmp"
    with open(tmp, "w") as f:
        json.dump(glyphs, f)
    os.replace(tmp, cache)
    return Style(name, glyphs, joined)


def all_styles(include_validation=False, only_validation=False, log=None, validation=None):
    """The letter styles: the training ones, or with `only_validation` those kept out of
    training (`validation`, VALIDATION_STYLES unless given), or with `include_validation`
    all of them."""
    if validation is None:
        validation = VALIDATION_STYLES
    styles = []
    for name in HERSHEY_FONTS:
        st = hershey_style(name)
        styles.append(st)
    for name, pattern, joined in OUTLINE_FONTS:
        try:
            st = outline_style(name, pattern, joined)
        except Exception as e:  # a broken font file must not stop training
            if log:
                log(f"font {name}: {e}")
            st = None
        if st is None:
            if log:
                log(f"font {name}: not found")
            continue
        styles.append(st)
    out = []
    for st in styles:
        val = st.name in validation
        if only_validation and not val:
            continue
        if not include_validation and not only_validation and val:
            continue
        out.append(st)
    return out
