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
those of ReadEarly and DecideWord (replay.py): keep them in step.
"""
import sys

import replay
import tune

TUNING = replay.TUNING
LEADS = [4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 12.0, float("inf")]


def report(all_rows, first_rows, lead, cmd):
    """(the set's figures as printed, the number of decisions that differ from reading
    with every engine)"""
    early = sum(replay.read_early(first_rows[r["file"]], lead) is not None for r in all_rows)
    with_stage = replay.staged(first_rows, lead)
    differ = sum(with_stage(r, TUNING).lower() != replay.decide(r, TUNING).lower() for r in all_rows)
    m = tune.measure(all_rows, TUNING, cmd, decide_fn=with_stage)
    return f"early {100.0 * early / len(all_rows):.0f}% differ {differ}  {tune.fmt(m)}", differ


def main():
    args = sys.argv[1:]
    if not args or len(args) % 4:
        sys.exit(__doc__)
    sets = []
    for i in range(0, len(args), 4):
        name, all_path, first_path, labels = args[i:i + 4]
        labels = None if labels == "-" else labels
        sets.append((name, replay.load(all_path, labels), {r["file"]: r for r in replay.load(first_path, labels)}))
    cmd = replay.command_words(sets[0][1])
    chosen = None
    for lead in LEADS:
        print(f"lead {lead:g}")
        for i, (name, all_rows, first_rows) in enumerate(sets):
            line, differ = report(all_rows, first_rows, lead, cmd)
            print(f"   {name}: {line}")
            if i == 0 and chosen is None and differ == 0:
                chosen = lead
    print(f"smallest lead that changes no decision of {sets[0][0]}: {chosen:g}")


if __name__ == "__main__":
    main()
