#!/usr/bin/python3
"""The trainer's replay of the recognizer's decision (tools/inkmodel/replay.py, what
tune.py and tune_first_stage.py tune with) gives, ink by ink, the word that
`quorvane-ink recognize` gives.

  ink_replay_test.py [INK.inkml | SETDIR]...

Without arguments: every ink of tests/data/ink (the labelled words of its labels.tsv, the
ink that is no word, the safety words, the trajectory fixture's ink) and a tap and an
empty ink made here. A SETDIR argument stands for its .inkml files (a dev or validation
set, say). Each ink is read by every recognizer (the combination, which reads in two
stages, Tesseract alone and the trajectory engine alone), with the command words' lists
and with common words only (--text); the replay decides from `quorvane-ink analyze` of
the same ink (and, for the first stage, `analyze --engine trajectory`) with the shipped
tunings. Exit status 0 when every ink reads the same, 1 with the readings that differ
listed.

Environment: QV_BIN_DIR (quorvane-ink; default build/bin), QV_TEST_DATA_DIR (default
tests/data). Debian's python3 and the standard library only.
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(ROOT, "tools", "inkmodel"))

import replay  # noqa: E402

BIN_DIR = os.environ.get("QV_BIN_DIR") or os.path.join(ROOT, "build", "bin")
DATA_DIR = os.environ.get("QV_TEST_DATA_DIR") or os.path.join(ROOT, "tests", "data")
COMBINATION = ["tesseract", "trajectory"]  # the default recognizer's engines, in their order


class Failure(Exception):
    pass


def inks_in(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".inkml"))


def read_labels(folder):
    """The written word by file, from the folder's labels.tsv (file, word, ...) if any."""
    labels = {}
    path = os.path.join(folder, "labels.tsv")
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as f:
            next(f)
            for line in f:
                cols = line.rstrip("\n").split("\t")
                if len(cols) >= 2:
                    labels[os.path.join(folder, cols[0])] = cols[1]
    return labels


def default_inks(tmp):
    """(files, labels by file): every ink of tests/data/ink, its labelled words first."""
    ink = os.path.join(DATA_DIR, "ink")
    labels = read_labels(ink)
    if not labels:
        raise Failure(f"no labelled ink in {ink}/labels.tsv")
    missing = [f for f in labels if not os.path.isfile(f)]
    if missing:
        raise Failure("labelled ink missing: " + " ".join(missing))
    files = list(labels)
    for folder in (ink, *(os.path.join(ink, d) for d in sorted(os.listdir(ink)))):
        if os.path.isdir(folder):
            files += [f for f in inks_in(folder) if f not in labels]
    header = '<?xml version="1.0" encoding="UTF-8"?>\n<ink xmlns="http://www.w3.org/2003/InkML">\n'
    for name, traces in (("tap.inkml", "  <trace>100 100 0, 101 100 10</trace>\n"), ("empty.inkml", "")):
        path = os.path.join(tmp, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(header + traces + "</ink>\n")
        files.append(path)
    return files, labels


def run_ink(*args):
    exe = os.path.join(BIN_DIR, "quorvane-ink")
    if not os.access(exe, os.X_OK):
        raise Failure(f"{exe} is missing (build quorvane-ink and qvtesseract, or set QV_BIN_DIR)")
    p = subprocess.run([exe, *args], capture_output=True, text=True, timeout=300)
    if p.returncode != 0:
        raise Failure(f"quorvane-ink {args[0]} exited with {p.returncode}:\n{p.stderr}")
    return p.stdout


def by_file(files, lines, what):
    """The per-file results of one run, every file exactly once."""
    out = {}
    for key, value in lines:
        if key in out:
            raise Failure(f"{what}: {key} twice")
        out[key] = value
    if sorted(out) != sorted(files):
        raise Failure(f"{what}: {len(out)} results for {len(files)} inks, e.g. missing "
                      + " ".join(sorted(set(files) - set(out))[:5]))
    return out


def analyses(files, options):
    rows = [json.loads(line) for line in run_ink("analyze", *options, *files).splitlines()]
    return by_file(files, ((r["file"], r) for r in rows), "analyze " + " ".join(options))


# What `quorvane-ink recognize --engine NAME` does, replayed: (NAME, the engines that read,
# the tuning, whether the first stage reads first).
RECOGNIZERS = [
    ("default", COMBINATION, replay.TUNING, True),
    ("tesseract", ["tesseract"], replay.TESSERACT_ALONE_TUNING, False),
    ("trajectory", ["trajectory"], replay.TUNING, False),
]


def check(files, labels, recognizer, text):
    """The inks where the replay differs from recognize, as lines to print."""
    name, engines, tuning, staged = recognizer
    options = ["--engine", name] + (["--text"] if text else [])
    what = f"recognize {' '.join(options)}"
    recognized = by_file(files, (line.split("\t", 1) for line in run_ink("recognize", *options, "--", *files).splitlines()),
                         what)
    every = analyses(files, options)
    for f in files:
        names = [e["name"] for e in every[f]["engines"]]
        if names and names != engines:
            raise Failure(f"{f} was read by {names}, not {engines} whose tuning the replay has"
                          " (is share/quorvane/trajectory.qvw in the build tree?)")
    if staged:
        first = analyses(files, ["--engine", replay.FIRST_ENGINE] + (["--text"] if text else []))
        decide = replay.staged(first)
    else:
        decide = replay.decide
    differ, early = [], 0
    for f in files:
        early_word = replay.read_early(first[f], replay.SURE_LEAD) if staged else None
        early += early_word is not None
        got = decide(every[f], tuning)
        if got != recognized[f]:
            how = "the first engine alone" if early_word is not None else ", ".join(engines)
            differ.append(f"  {what} {f}: recognize {recognized[f]!r}, replay {got!r} (decided by {how}"
                          + (f"; written {labels[f]!r})" if f in labels else ")"))
    print(f"{what}: {len(files)} inks, {len(files) - len(differ)} read alike"
          + (f"; {early} decided by the first engine alone" if staged else ""))
    return differ


def check_all(files, labels):
    if not files:
        raise Failure("no ink to read")
    differ = []
    for recognizer in RECOGNIZERS:
        for text in (False, True):
            differ += check(files, labels, recognizer, text)
    if differ:
        raise Failure(f"the replay (tools/inkmodel/replay.py) and quorvane-ink recognize differ on {len(differ)}"
                      " readings; keep replay.py in step with ReadEarly, DecideWord, TRecognizerTuning and"
                      " TesseractAloneTuning (src/ink/TInkRecognizer.*):\n" + "\n".join(differ))
    print("the replay reads every ink as quorvane-ink recognize does")


def main():
    try:
        with tempfile.TemporaryDirectory() as tmp:
            if sys.argv[1:]:
                files = [f for a in sys.argv[1:] for f in (inks_in(a) if os.path.isdir(a) else [a])]
                labels = {k: v for a in sys.argv[1:] if os.path.isdir(a) for k, v in read_labels(a).items()}
                check_all(files, labels)
            else:
                check_all(*default_inks(tmp))
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
