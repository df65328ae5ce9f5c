#!/usr/bin/python3
"""Tunes how the recognizer combines its engines and when it rejects ink as no word.

  tune.py VAL.jsonl VAL_LABELS NONWORD.jsonl [--report SET.jsonl LABELS ...]

Each .jsonl is the output of `quorvane-ink analyze FILES...` (what each engine read and
every candidate's scores); LABELS is the labels.tsv of the same files. The decision is
replay.py's, the same as DecideWord in src/ink/TInkRecognizer.cpp: keep the two in step.
The grid search runs on the validation set (letter styles kept out of training) and the
non-word set only; --report prints the figures of other sets with the chosen tuning (the
dev set, for instance), which must not be used to choose it.
"""
import argparse
import itertools
import json
import os

from replay import choose, command_words, decide, load, no_word_when_empty


def measure(rows, t, cmd, by_font=False, decide_fn=decide):
    """The figures of a set as decide_fn (the recognizer's decision by default) reads it."""
    m = dict(cmd_n=0, cmd_ok=0, oth_n=0, oth_ok=0, oth_cmd=0, nw_n=0, nw_cmd=0, nw_word=0)
    fonts = {}
    for r in rows:
        got = decide_fn(r, t).lower()
        want = r["word"].lower()
        if not want:
            m["nw_n"] += 1
            m["nw_cmd"] += got in cmd
            m["nw_word"] += got not in ("", ".")
            continue
        ok = got == want
        if want in cmd:
            m["cmd_n"] += 1
            m["cmd_ok"] += ok
        else:
            m["oth_n"] += 1
            m["oth_ok"] += ok
            m["oth_cmd"] += (got in cmd)
        f = fonts.setdefault(r["font"], [0, 0])
        f[0] += 1
        f[1] += ok
    pct = lambda a, b: 100.0 * a / b if b else float("nan")
    out = dict(cmd=pct(m["cmd_ok"], m["cmd_n"]), oth=pct(m["oth_ok"], m["oth_n"]),
               oth2cmd=pct(m["oth_cmd"], m["oth_n"]), nw2cmd=pct(m["nw_cmd"], m["nw_n"]),
               nw2word=pct(m["nw_word"], m["nw_n"]))
    if by_font:
        out["fonts"] = {k: pct(v[1], v[0]) for k, v in sorted(fonts.items())}
    return out


def objective(val, nw):
    pen = 0.0
    pen += 10 * max(0.0, val["oth2cmd"] - 0.5)
    pen += 10 * max(0.0, nw["nw2cmd"] - 1.0)
    # Ink that is no word should read as nothing at all, not as some other word.
    pen += 0.1 * nw["nw2word"]
    return val["cmd"] + 0.6 * val["oth"] - pen


def fmt(m):
    s = f"cmd {m['cmd']:.1f}  other {m['oth']:.1f}  other->cmd {m['oth2cmd']:.2f}"
    if m["nw2cmd"] == m["nw2cmd"]:
        s += f"  nonword->cmd {m['nw2cmd']:.1f}  nonword->word {m['nw2word']:.1f}"
    return s


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("val")
    ap.add_argument("val_labels")
    ap.add_argument("nonword")
    ap.add_argument("--report", nargs=2, action="append", default=[])
    ap.add_argument("--engines", default="tesseract,trajectory")
    ap.add_argument("--no-word-when-empty", default="trajectory",
                    help="engines whose empty reading rejects the ink (comma list, may be empty)")
    a = ap.parse_args()
    val = load(a.val, a.val_labels)
    nw = load(a.nonword, None)
    cmd = command_words(val)
    engines = a.engines.split(",")
    no_word_when_empty_engines = sorted(e for e in a.no_word_when_empty.split(",") if e)

    grid = dict(
        wtraj=[0.5, 1.0, 1.5, 2.0, 3.0] if "trajectory" in engines else [0.0],
        wtess=[0.0, 0.5, 1.0] if "trajectory" in engines and "tesseract" in engines else ([1.0] if "tesseract" in engines else [0.0]),
        bonus=[0.0, 0.5, 1.0, 2.0, 3.0, 4.0],
        margin=[8.0, 16.0, 24.0, 32.0],
        reject_fit=[-1e9, -4.0, -3.0, -2.5, -2.25, -2.0, -1.75],
        # for words longer than short_letters (3); None: the same as reject_fit
        reject_long_fit=[None, -1e9, -4.0, -3.0],
        reject_cmd_fit=[-1e9, -3.0, -2.0, -1.5, -1.0],
        reject_cmd_lead=[0.0, 2.0, 5.0],
        reject_cmd_worst=[-1e9, -6.0, -4.0, -3.0, -2.0],
    )
    import numpy as np
    best = None
    for wtraj, wtess, bonus, margin in itertools.product(grid["wtraj"], grid["wtess"], grid["bonus"], grid["margin"]):
        if wtraj == 0 and wtess == 0:
            continue
        base = dict(weights={"tesseract": wtess, "trajectory": wtraj}, bonus=bonus, margin=margin,
                    no_word_when_empty=no_word_when_empty_engines)
        # The choice before rejection, once per weighting; rejection on arrays.
        cv = [choose(r, base) for r in val]
        cn = [choose(r, base) for r in nw]
        def arrays(chs, rows):
            got = [c[0].lower() for c in chs]
            return dict(
                fit=np.array([c[2] for c in chs]), lead=np.array([c[3] for c in chs]),
                worst=np.array([c[5] for c in chs]),
                iscmd=np.array([c[1] for c in chs]), long=np.array([len(c[0]) > 3 for c in chs]), exempt=np.array([c[4] or c[0] in ("", ".") for c in chs]),
                gotcmd=np.array([g in cmd for g in got]), gotword=np.array([g not in ("", ".") for g in got]),
                ok=np.array([g == r["word"].lower() for g, r in zip(got, rows)]),
                nothing=np.array([no_word_when_empty(r, base) for r in rows]),
                wantcmd=np.array([r["word"].lower() in cmd for r in rows]))
        av, an = arrays(cv, val), arrays(cn, nw)
        for rf, rlf, rcf, rcl, rcw in itertools.product(grid["reject_fit"], grid["reject_long_fit"], grid["reject_cmd_fit"],
                                                        grid["reject_cmd_lead"], grid["reject_cmd_worst"]):
            rlf = rf if rlf is None else rlf
            def keep(a):
                rej = (a["fit"] < np.where(a["long"], rlf, rf)) | (a["iscmd"] & ((a["fit"] < rcf) | (a["worst"] < rcw) |
                                                       ((a["lead"] < rcl) & (a["fit"] < rcf + rcl))))
                return ~(rej & ~a["exempt"]) & ~a["nothing"]
            kv, kn = keep(av), keep(an)
            okv = av["ok"] & kv
            wc = av["wantcmd"]
            mv = dict(cmd=100.0 * okv[wc].mean(), oth=100.0 * okv[~wc].mean(),
                      oth2cmd=100.0 * (av["gotcmd"] & kv)[~wc].mean(), nw2cmd=float("nan"), nw2word=float("nan"))
            mn = dict(cmd=float("nan"), oth=float("nan"), oth2cmd=float("nan"),
                      nw2cmd=100.0 * (an["gotcmd"] & kn).mean(), nw2word=100.0 * (an["gotword"] & kn).mean())
            o = objective(mv, mn)
            if best is None or o > best[0]:
                t = dict(base, reject_fit=rf, reject_long_fit=rlf, short_letters=3, reject_cmd_fit=rcf, reject_cmd_lead=rcl, reject_cmd_worst=rcw)
                best = (o, t, mv, mn)
    o, t, mv, mn = best
    print("tuning:", json.dumps(t))
    print("validation:", fmt(mv))
    print("non-word:  ", fmt(mn))
    print("by style:", {k: round(v, 1) for k, v in measure(val, t, cmd, True)["fonts"].items()})
    for path, labels in a.report:
        rows = load(path, labels)
        m = measure(rows, t, cmd, True)
        print(f"{os.path.basename(path)}:", fmt(m))
        print("   by style:", {k: round(v, 1) for k, v in m["fonts"].items()})


if __name__ == "__main__":
    main()
