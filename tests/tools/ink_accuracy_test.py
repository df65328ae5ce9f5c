#!/usr/bin/python3
"""bench/ink_accuracy.py --personal without quorvane-ink: how a personal set is split into
the samples taught and the samples read, and how the figures are added up.

Debian's python3 and the standard library only.
"""
import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(ROOT, "bench"))

import ink_accuracy as bench  # noqa: E402

COMMANDS = {"mail", "paint", "shutdown"}


def labels(lines):
    """Rows as read_labels reads them, from "file word font writer" lines (a word of "-"
    for ink that is no word)."""
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "labels.tsv"), "w", encoding="utf-8") as f:
            f.write("file\tword\tfont\tseed\tdistort\twriter\n")
            for line in lines:
                name, word, font, writer = line.split()
                f.write(f"{name}\t{'' if word == '-' else word}\t{font}\t1\t0.50\t{writer}\n")
        rows = bench.read_labels(d)
    for r in rows:
        r["path"] = "/set/" + r["file"]
    return rows


# Two writers; a's samples of mail in two cases and its rounds interleaved with paint.
SET = labels("""
    a1 mail  hand a
    a2 paint hand a
    a3 Mail  hand a
    a4 paint hand a
    a5 mail  hand a
    a6 Paint hand a
    a7 MAIL  hand a
    a8 paint hand a
    a9 garden hand a
    a10 - hand a
    b1 paint script b
    b2 paint script b
    b3 paint script b
    b4 paint script b
    b5 budget script b
    b6 mailbox script b
""".split("\n")[1:-1])


def files(rows):
    return [r["file"] for r in rows]


class SplitTest(unittest.TestCase):
    def test_first_samples_are_taught_and_the_later_ones_read_at_every_k(self):
        writers = bench.split_personal(SET, COMMANDS, bench.parse_ks("1,3"))
        a, b = writers["a"], writers["b"]
        self.assertEqual((a["style"], b["style"]), ("hand", "script"))
        # Case-folded words; the first max(k) samples in the order written.
        self.assertEqual({w: files(r) for w, r in a["teach"].items()},
                         {"mail": ["a1", "a3", "a5"], "paint": ["a2", "a4", "a6"]})
        self.assertEqual(files(a["taught"]), ["a7", "a8"])
        # Other words include a command word's longer relative, never ink with no word.
        self.assertEqual(files(a["others"]), ["a9"])
        self.assertEqual(files(b["others"]), ["b5", "b6"])
        self.assertEqual(files(b["taught"]), ["b4"])
        # Nothing read was taught, whatever k.
        for w in writers.values():
            taught = {r["file"] for rows in w["teach"].values() for r in rows}
            self.assertFalse(taught & set(files(w["taught"] + w["others"])))

    def test_a_set_that_cannot_be_split_is_refused(self):
        with self.assertRaisesRegex(ValueError, 'a wrote "mail" 4 times: .* at least 5'):
            bench.split_personal(SET, COMMANDS, [0, 4])
        with self.assertRaisesRegex(ValueError, "no writer column"):
            bench.split_personal([{"file": "x", "word": "mail", "font": "hand"}], COMMANDS, [0, 1])
        for text in ("1,x", "-1", "1;3"):
            with self.assertRaises(ValueError, msg=text):
                bench.parse_ks(text)
        self.assertEqual(bench.parse_ks("5,1,,3,1"), [0, 1, 3, 5])


class FiguresTest(unittest.TestCase):
    def test_counts_style_totals_and_the_weakest_writer(self):
        writers = bench.split_personal(SET, COMMANDS, [0, 3])
        got = {"/set/a7": " Mail ", "/set/a8": "pain", "/set/a9": "mail",
               "/set/b4": "paint", "/set/b5": "budget", "/set/b6": "mailbox"}
        cpu = {p: 10.0 * i for i, p in enumerate(sorted(got))}
        by_writer = {name: bench.count(w["taught"], w["others"], got, cpu, COMMANDS) for name, w in writers.items()}
        a, b = by_writer["a"], by_writer["b"]
        self.assertEqual((a.taught, a.taught_ok, a.others, a.others_ok, a.others_to_command), (2, 1, 1, 0, 1))
        self.assertEqual((b.taught, b.taught_ok, b.others, b.others_ok, b.others_to_command), (1, 1, 2, 2, 0))
        self.assertEqual([m[0] for m in a.misses], ["a8", "a9"])
        self.assertEqual(sorted(a.cpu + b.cpu), [0.0, 10.0, 20.0, 30.0, 40.0, 50.0])
        self.assertEqual(bench.weakest(by_writer)[0], "a")
        # Counts are added, not percentages averaged: 2 of 3 taught words, 1 of 3 others.
        total = sum(by_writer.values(), bench.Figures())
        self.assertAlmostEqual(total.taught_rate(), 200 / 3)
        self.assertAlmostEqual(total.others_to_command_rate(), 100 / 3)
        writers["b"]["style"] = "hand"
        self.assertAlmostEqual(bench.by_style(writers, by_writer)["hand"].taught_rate(), 200 / 3)
        self.assertEqual(bench.percentile([5.0, 1.0, 3.0, 2.0, 4.0], 0.95), 5.0)


if __name__ == "__main__":
    unittest.main()
