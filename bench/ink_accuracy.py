#!/usr/bin/python3
"""Measures quorvane-ink on labelled ink sets (default: ../shared/inkdata/dev).

Usage: bench/ink_accuracy.py [--bin DIR] [--engines LIST] [--errors] [--validation]
                             [--nonword] [--commands FILE] [SETDIR...]

--commands FILE adds the words of FILE (one a line) to the command words, as the ink
window adds the installed applications' words while DirectlyExecute is on (for example
bench/app_words.txt, the words of a few hundred typical desktop applications); they count
as command words in the figures too.

--validation adds the validation set of letter styles kept out of the trajectory engine's
training, and --nonword a set of ink that is no word (scribbles, shapes, dots), both made
afresh by tools/inkmodel/make_sets.py (needs Debian's python3 with PIL and skimage, the
packages hershey-fonts-data and the handwriting fonts; see tools/inkmodel/README).

Runs `quorvane-ink recognize --timing` once per set and engine (--engines, default
"default,tesseract,trajectory": the combination, then each engine alone), pinned to one
core, and prints: exact-word accuracy (letter case ignored) for the command words and for
the other words, the share of other words recognized as a command word, by letter style,
and the median and 95th percentile time per word (wall clock, and the recognizing
thread's CPU time, which a busy machine disturbs less). For a set of ink that is no word
(an empty word column) it prints the share read as a command word and as any word.
Build the tools first (ninja -C build quorvane-ink).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def command_words():
    src = open(os.path.join(ROOT, "src/inkwindow/BuiltInCommands.cpp"), encoding="utf-8").read()
    block = src[src.index("entries[][2]"):]
    block = block[:block.index("};")]
    return {m.lower() for m in re.findall(r'\{"([^"]+)",', block)}


def session_ending_words():
    """The built-in words bound to a command that ends the session or the machine: they
    are taken only when every engine reads them exactly on its own."""
    src = open(os.path.join(ROOT, "src/inkwindow/BuiltInCommands.cpp"), encoding="utf-8").read()
    enders = set(re.findall(r'session\("(Internal:[^"]+)"', open(os.path.join(ROOT, "src/exec/InternalCommandCatalogue.cpp"),
                                                                   encoding="utf-8").read()))
    block = src[src.index("entries[][2]"):]
    block = block[:block.index("};")]
    return {w.lower() for w, target in re.findall(r'\{"([^"]+)", "([^"]+)"\}', block)
            if any(t in enders for t in target.split("|"))}


def read_labels(setdir):
    rows = []
    with open(os.path.join(setdir, "labels.tsv"), encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 2:
                rows.append(dict(zip(header, cols)))
    return rows


def percentile(values, q):
    v = sorted(values)
    if not v:
        return float("nan")
    k = min(len(v) - 1, max(0, int(round(q * (len(v) - 1)))))
    return v[k]


def measure(setdir, args, commands, engine):
    rows = read_labels(setdir)
    files = [os.path.join(setdir, r["file"]) for r in rows]
    cmd = [os.path.join(args.bin, "quorvane-ink"), "recognize", "--timing", "--engine", engine]
    if args.commands:
        cmd += ["--commands", args.commands]
    cmd = ["taskset", "-c", "0"] + cmd + ["--"] + files
    proc = subprocess.run(cmd, capture_output=True, text=True)
    got = {}
    for line in proc.stdout.splitlines():
        f, _, text = line.partition("\t")
        got[f] = text
    times, cpu = [], []
    for line in proc.stderr.splitlines():
        parts = line.split("\t")
        if len(parts) == 3:
            try:
                times.append(float(parts[1]))
                cpu.append(float(parts[2]))
            except ValueError:
                pass
    enders = session_ending_words()
    cmd_total = cmd_ok = other_total = other_ok = other_to_cmd = 0
    ender_total = ender_ok = 0
    nonword_total = nonword_cmd = nonword_word = 0
    errors = []
    by_font = {}
    for r, f in zip(rows, files):
        want = r["word"].lower()
        have = got.get(f, "").strip().lower()
        if not want:
            nonword_total += 1
            nonword_cmd += have in commands
            nonword_word += have not in ("", ".")
            if have:
                errors.append((r["file"], r.get("font", "?"), "(no word)", have))
            continue
        ok = want == have
        font = r.get("font", "?")
        t = by_font.setdefault(font, [0, 0])
        t[0] += 1
        t[1] += ok
        if want in commands:
            cmd_total += 1
            cmd_ok += ok
            if want in enders:
                ender_total += 1
                ender_ok += ok
        else:
            other_total += 1
            other_ok += ok
            if have in commands:
                other_to_cmd += 1
        if not ok:
            errors.append((r["file"], font, r["word"], got.get(f, "")))
    pct = lambda a, b: 100.0 * a / b if b else float("nan")
    print(f"set {setdir}, engine {engine}: {len(rows)} inks ({cmd_total} command words, {other_total} other,"
          f" {nonword_total} no word)")
    if cmd_total or other_total:
        print(f"  command words exact            {pct(cmd_ok, cmd_total):6.1f} %  ({cmd_ok}/{cmd_total})")
        if ender_total:
            print(f"    of them ending the session   {pct(ender_ok, ender_total):6.1f} %  ({ender_ok}/{ender_total};"
                  f" taken only when every engine reads them exactly)")
            rest_ok, rest_total = cmd_ok - ender_ok, cmd_total - ender_total
            print(f"    the other command words      {pct(rest_ok, rest_total):6.1f} %  ({rest_ok}/{rest_total})")
        print(f"  other words exact              {pct(other_ok, other_total):6.1f} %  ({other_ok}/{other_total})")
        print(f"  other words read as a command  {pct(other_to_cmd, other_total):6.1f} %  ({other_to_cmd}/{other_total})")
    if nonword_total:
        print(f"  no word read as a command      {pct(nonword_cmd, nonword_total):6.1f} %  ({nonword_cmd}/{nonword_total})")
        print(f"  no word read as any word       {pct(nonword_word, nonword_total):6.1f} %  ({nonword_word}/{nonword_total})")
    med = lambda v: statistics.median(v) if v else float("nan")
    print(f"  time per word, one core        median {med(times):.1f} ms, 95th percentile {percentile(times, 0.95):.1f} ms"
          f" (wall clock; load average {os.getloadavg()[0]:.1f})")
    print(f"  CPU time per word              median {med(cpu):.1f} ms, 95th percentile {percentile(cpu, 0.95):.1f} ms")
    if by_font:
        print("  by letter style: " + ", ".join(f"{k} {pct(v[1], v[0]):.0f}%" for k, v in sorted(by_font.items())))
    if args.errors:
        for e in errors:
            print("    miss", *e, sep="\t")
    return proc.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/bin"))
    ap.add_argument("--engines", default="default,tesseract,trajectory")
    ap.add_argument("--errors", action="store_true")
    ap.add_argument("--validation", action="store_true")
    ap.add_argument("--nonword", action="store_true")
    ap.add_argument("--commands")
    ap.add_argument("sets", nargs="*")
    args = ap.parse_args()
    sets = args.sets or [os.path.join(ROOT, "..", "shared", "inkdata", "dev")]
    commands = command_words()
    if args.commands:
        with open(args.commands, encoding="utf-8") as f:
            extra = {w.strip().lower() for w in f if w.strip()}
        print(f"command words: {len(commands)} built in and {len(extra - commands)} from {args.commands}")
        commands |= extra
    status = 0
    with tempfile.TemporaryDirectory() as tmp:
        make_sets = os.path.join(ROOT, "tools/inkmodel/make_sets.py")
        for wanted, kind in ((args.validation, "validation"), (args.nonword, "nonword")):
            if wanted:
                d = os.path.join(tmp, kind)
                subprocess.run(["/usr/bin/python3", make_sets, kind, d], check=True)
                sets.append(d)
        for s in sets:
            for engine in args.engines.split(","):
                status |= measure(s, args, commands, engine)
    return status


if __name__ == "__main__":
    sys.exit(main())
