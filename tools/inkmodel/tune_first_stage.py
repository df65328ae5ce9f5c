#!/usr/bin/python3
"""Chooses the recognizer's first-stage lead (SureLead in src/ink/TInkRecognizer.h): how far
the trajectory engine's own reading must lead every other candidate for the word to be
taken without asking Tesseract.

  tune_first_stage.py NAME ALL.jsonl FIRST.jsonl LABELS [NAME ALL.jsonl FIRST.jsonl LABELS ...]

ALL.jsonl is `quorvane-ink analyze` of a set (every engine), FIRST.jsonl the same set
analysed by the first engine alone (`quorvane-ink analyze --engine trajectory`), LABELS its
labels.tsv ("-" for ink that is no word). The first set named is the one to choose on
(the validation set); the others only report. For each lead it prints, per set, the
figures with the first stage, the share of inks the first engine decided alone, and how
many decisions differ from reading with every engine. The decisions replayed here are
those of ReadEarly and DecideWord (through tune.py): keep them in step.
"""
import sys

import tune

TUNING = dict(weights={"tesseract": 0.5, "trajectory": 0.5}, bonus=3.0, margin=8.0, reject_fit=-3.0,
              reject_long_fit=-3.0, short_letters=3, reject_cmd_fit=-1e9, reject_cmd_lead=0.0,
              reject_cmd_worst=-1e9, no_word_when_empty=["trajectory"])
LEADS = [4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 12.0, float("inf")]


def read_early(first, lead):
    """The first engine's word, or None when every engine must read (ReadEarly)."""
    if first["tap"]:
        return "."
    raw = first["engines"][0]["raw"]
    if raw == "":
        return ""
    read, others = None, -1e300
    for c in first["candidates"]:
        if read is None and c[0].lower() == raw.lower():
            read = c
        else:
            others = max(others, c[4])
    if read is None or not read[1] or read[3]:
        return None
    return read[0] if read[4] - others >= lead else None


def figures(all_rows, first_rows, lead, cmd):
    """Counts over a set: inks decided early, decisions that differ from reading with
    every engine, and the recognizer's figures."""
    m = dict(n=len(all_rows), cmd_n=0, cmd_ok=0, oth_n=0, oth_ok=0, oth_cmd=0, nw_n=0, nw_cmd=0, early=0, differ=0)
    for r in all_rows:
        both = tune.decide(r, TUNING)
        early = read_early(first_rows[r["file"]], lead)
        got = (both if early is None else early).lower()
        m["early"] += early is not None
        m["differ"] += got != both.lower()
        want = r["word"].lower()
        if not want:
            m["nw_n"] += 1
            m["nw_cmd"] += got in cmd
        elif want in cmd:
            m["cmd_n"] += 1
            m["cmd_ok"] += got == want
        else:
            m["oth_n"] += 1
            m["oth_ok"] += got == want
            m["oth_cmd"] += got in cmd
    return m


def fmt(m):
    pct = lambda a, b: 100.0 * a / b if b else float("nan")
    s = f"early {pct(m['early'], m['n']):.0f}% differ {m['differ']}"
    if m["nw_n"]:
        return s + f"  non-word->cmd {pct(m['nw_cmd'], m['nw_n']):.1f}"
    return s + (f"  cmd {pct(m['cmd_ok'], m['cmd_n']):.1f} other {pct(m['oth_ok'], m['oth_n']):.1f}"
                f" other->cmd {pct(m['oth_cmd'], m['oth_n']):.2f}")


def main():
    args = sys.argv[1:]
    if not args or len(args) % 4:
        sys.exit(__doc__)
    sets = []
    for i in range(0, len(args), 4):
        name, all_path, first_path, labels = args[i:i + 4]
        labels = None if labels == "-" else labels
        sets.append((name, tune.load(all_path, labels), {r["file"]: r for r in tune.load(first_path, labels)}))
    cmd = tune.command_words(sets[0][1])
    chosen = None
    for lead in LEADS:
        print(f"lead {lead:g}")
        for i, (name, all_rows, first_rows) in enumerate(sets):
            m = figures(all_rows, first_rows, lead, cmd)
            print(f"   {name}: {fmt(m)}")
            if i == 0 and chosen is None and m["differ"] == 0:
                chosen = lead
    print(f"smallest lead that changes no decision of {sets[0][0]}: {chosen:g}")


if __name__ == "__main__":
    main()
