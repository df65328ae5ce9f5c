#!/usr/bin/python3
"""Makes the fixture of the taught-samples test (tests/data/ink/taught): one writer in a
letter style kept out of training (marck-script), writing with a hand's habits
(gen.make_ink(..., hand=True)) six times each a word the engines misread untaught
("calc"), a word near it ("call") and a session-ending word ("shutdown").

  make_taught_fixture.py OUTDIR

Files are named WORD-N.inkml (N = 1..6); labels.tsv lists them. The same fonts give the
same files on every machine.
"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen  # noqa: E402
import inkstyles  # noqa: E402
import make_sets  # noqa: E402

STYLE = "marck-script"
WORDS = ["calc", "call", "shutdown"]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    style = {s.name: s for s in inkstyles.all_styles(include_validation=True)}[STYLE]
    with open(os.path.join(out, "labels.tsv"), "w", encoding="utf-8") as labels:
        labels.write("file\tword\tfont\tseed\tdistort\n")
        for word in WORDS:
            for k in range(6):
                seed = 5000 + k * 17 + len(word)
                ink = gen.make_ink(word, style, random.Random(seed), 0.5, hand=True)
                name = "%s-%d.inkml" % (word, k + 1)
                with open(os.path.join(out, name), "w", encoding="utf-8") as f:
                    f.write(make_sets.inkml(ink))
                labels.write("%s\t%s\t%s\t%d\t0.50\n" % (name, word, STYLE, seed))


if __name__ == "__main__":
    main()
