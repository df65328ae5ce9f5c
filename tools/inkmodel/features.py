"""Per-point features of a word's ink, as the engine in src/ink/engines/trajectory computes
them (the two must agree to the last step; change both together).

1. Points of all strokes (x, y); strokes without points dropped.
2. Ink height H = max(y range, 0.1 * x range, 1e-3).
3. Each stroke smoothed by a 3-point moving average (ends kept).
4. Each stroke resampled at even arc length with step S = H / 25: the first point, then a
   point every S along the polyline; a stroke shorter than S keeps its first point only.
5. For each resampled point p_i (i over the whole word) and d_i = p_i - p_{i-1}
   (d_0 = 0): dx = clip(d.x / S, -10, 10), dy = clip(d.y / S, -10, 10); pen = 1 on a
   stroke's first point, else 0; direction (cos, sin) of d_i, (1, 0) when |d_i| < 1e-9 S;
   turn (cos, sin) of the angle from d_{i-1} to d_i inside a stroke, (1, 0) on a stroke's
   first two points; yc = (y - (ymin + ymax) / 2) / H.
"""
import math

import numpy as np

NUM_FEATURES = 8
STEPS_PER_HEIGHT = 25.0


def _smooth(pts):
    if len(pts) < 3:
        return pts
    out = [pts[0]]
    for i in range(1, len(pts) - 1):
        out.append(((pts[i - 1][0] + pts[i][0] + pts[i + 1][0]) / 3.0,
                    (pts[i - 1][1] + pts[i][1] + pts[i + 1][1]) / 3.0))
    out.append(pts[-1])
    return out


def _resample(pts, step):
    out = [pts[0]]
    need = step  # distance still to go until the next point
    for a, b in zip(pts, pts[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        pos = 0.0
        while seg - pos >= need:
            pos += need
            t = pos / seg
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
            need = step
        need -= seg - pos
    return out


def features(ink):
    """ink: [[(x, y, ...), ...], ...] -> float32 array (points, NUM_FEATURES)."""
    strokes = [[(float(p[0]), float(p[1])) for p in s] for s in ink if len(s) > 0]
    if not strokes:
        return np.zeros((0, NUM_FEATURES), dtype=np.float32)
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    ymin, ymax = min(ys), max(ys)
    height = max(ymax - ymin, 0.1 * (max(xs) - min(xs)), 1e-3)
    step = height / STEPS_PER_HEIGHT
    yc = (ymin + ymax) / 2.0
    rows = []
    prev = None
    prev_d = None
    for s in strokes:
        pts = _resample(_smooth(s), step)
        for k, p in enumerate(pts):
            dx = dy = 0.0
            if prev is not None:
                dx, dy = p[0] - prev[0], p[1] - prev[1]
            n = math.hypot(dx, dy)
            if n < 1e-9 * step:
                c, si = 1.0, 0.0
            else:
                c, si = dx / n, dy / n
            if k >= 1 and prev_d is not None and k >= 2:
                tc = c * prev_d[0] + si * prev_d[1]
                ts = prev_d[0] * si - prev_d[1] * c
            else:
                tc, ts = 1.0, 0.0
            rows.append((min(10.0, max(-10.0, dx / step)), min(10.0, max(-10.0, dy / step)),
                         1.0 if k == 0 else 0.0, c, si, tc, ts, (p[1] - yc) / height))
            prev = p
            prev_d = (c, si)
    return np.asarray(rows, dtype=np.float32)


def read_inkml(path):
    """Traces of an InkML file as [[(x, y, t), ...], ...] (X and Y channels first)."""
    import xml.etree.ElementTree as ET
    root = ET.parse(path).getroot()
    ink = []
    for tr in root.iter():
        if tr.tag.endswith("trace") and tr.text:
            pts = []
            for item in tr.text.split(","):
                v = item.split()
                if len(v) >= 2:
                    pts.append((float(v[0]), float(v[1]), float(v[2]) if len(v) > 2 else 0.0))
            ink.append(pts)
    return ink
