#!/usr/bin/python3
"""Measures quorvane-ink on labelled ink sets (default: ../shared/inkdata/dev).

Usage: bench/ink_accuracy.py [--bin DIR] [--engines LIST] [--errors] [--validation]
                             [--nonword] [--commands FILE] [SETDIR...]
       bench/ink_accuracy.py --personal SETDIR [--k 1,3,5] [--bin DIR] [--engines LIST] [--errors]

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

Every run of quorvane-ink has a data folder of its own, empty, so that the figures do not
depend on what the machine's user taught the pen: HOME and XDG_CONFIG_HOME point into a
fresh temporary folder (no user-dirs.dirs there, so the data folder is
$XDG_CONFIG_HOME/Quorvane/), removed afterwards.

--personal SETDIR measures reading with the user's own samples, on a set of writers made
by `tools/inkmodel/make_sets.py personal` (labels.tsv with a writer column; each writer's
samples of a word in the order written). For each writer and each k of --k (default
1,3,5) and k = 0 (nothing taught, the baseline): a fresh data folder,
`quorvane-ink learn WORD FILE...` with the writer's first k samples of each command word
(checked with `quorvane-ink samples`), then `quorvane-ink recognize --timing` (pinned to
one core, the default recognizer unless --engines) on the writer's samples of the command
words after the first max(k) (the same inks for every k) and on the writer's other words,
taught never. It prints, for each k, by writer and by style: taught words read exactly,
other words read as a command word and other words read exactly, the median and 95th
percentile of the recognizing thread's CPU time per word; the weakest writer; then a
summary by style over the k.

Build the tools first (ninja -C build quorvane-ink).
"""
import argparse
import contextlib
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


@contextlib.contextmanager
def fresh_user():
    """The environment of a user whose data folder is new and empty
    ($XDG_CONFIG_HOME/Quorvane/ of a temporary HOME), removed afterwards."""
    with tempfile.TemporaryDirectory(prefix="qv-ink-user-") as home:
        config = os.path.join(home, ".config")
        os.mkdir(config)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config)
        env.pop("XDG_DOCUMENTS_DIR", None)
        yield env


def ink_tool(args):
    return os.path.join(args.bin, "quorvane-ink")


def recognize(args, files, engine, env):
    """`quorvane-ink recognize --timing` on the files, pinned to one core: (the text read
    per file, the wall-clock and CPU milliseconds per file, the exit status)."""
    cmd = [ink_tool(args), "recognize", "--timing", "--engine", engine]
    if args.commands:
        cmd += ["--commands", args.commands]
    cmd = ["taskset", "-c", "0"] + cmd + ["--"] + files
    proc = subprocess.run(cmd, capture_output=True, text=True, env=env)
    got = {}
    for line in proc.stdout.splitlines():
        f, _, text = line.partition("\t")
        got[f] = text
    timing = {}
    for line in proc.stderr.splitlines():
        parts = line.split("\t")
        if len(parts) == 3:
            try:
                timing[parts[0]] = (float(parts[1]), float(parts[2]))
            except ValueError:
                pass
    return got, timing, proc.returncode


def measure(setdir, args, commands, engine):
    rows = read_labels(setdir)
    files = [os.path.join(setdir, r["file"]) for r in rows]
    with fresh_user() as env:
        got, timing, returncode = recognize(args, files, engine, env)
    times = [w for w, _ in timing.values()]
    cpu = [c for _, c in timing.values()]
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
    return returncode


# ---- reading with the user's own samples (--personal) -------------------------------

def parse_ks(text):
    """"1,3,5" -> [0, 1, 3, 5]: the k asked for and 0, the baseline, sorted."""
    try:
        ks = {int(k) for k in text.split(",") if k.strip()}
    except ValueError:
        raise ValueError(f"--k wants numbers of samples separated by commas, not {text!r}")
    if any(k < 0 for k in ks):
        raise ValueError(f"--k wants numbers of samples of 0 or more, not {text!r}")
    return sorted(ks | {0})


def split_personal(rows, commands, ks):
    """Each writer's samples, in the order of the set, as {writer: {"style": FONT,
    "teach": {WORD: [ROW...]}, "taught": [ROW...], "others": [ROW...]}}: "teach" holds the
    first max(ks) samples of each command word (lower case), to teach the first k of;
    "taught" the writer's later samples of those words, read at every k; "others" the
    writer's other words. Ink labelled with no word is left out. ValueError when a set
    has no writer column or a writer wrote a command word no more than max(ks) times."""
    if rows and "writer" not in rows[0]:
        raise ValueError("labels.tsv has no writer column (a set of tools/inkmodel/make_sets.py personal)")
    top = max(ks)
    writers = {}
    for r in rows:
        word = r["word"].strip().lower()
        if not word:
            continue
        w = writers.setdefault(r["writer"], {"style": r.get("font", "?"), "teach": {}, "taught": [], "others": []})
        if word in commands:
            first = w["teach"].setdefault(word, [])
            (first if len(first) < top else w["taught"]).append(r)
        else:
            w["others"].append(r)
    for name, w in writers.items():
        later = {r["word"].lower() for r in w["taught"]}
        for word, first in w["teach"].items():
            if word not in later:
                raise ValueError(f"{name} wrote \"{word}\" {len(first)} times: teaching {top} samples and reading"
                                 f" later ones needs at least {top + 1}")
    return writers


class Figures:
    """Counts of one run, or of several added together (+)."""

    def __init__(self):
        self.taught = self.taught_ok = self.others = self.others_ok = self.others_to_command = 0
        self.cpu = []
        self.misses = []

    def __add__(self, other):
        out = Figures()
        for k in ("taught", "taught_ok", "others", "others_ok", "others_to_command"):
            setattr(out, k, getattr(self, k) + getattr(other, k))
        out.cpu = self.cpu + other.cpu
        out.misses = self.misses + other.misses
        return out

    def taught_rate(self):
        return pct(self.taught_ok, self.taught)

    def others_to_command_rate(self):
        return pct(self.others_to_command, self.others)


def pct(a, b):
    return 100.0 * a / b if b else float("nan")


def count(taught, others, got, cpu, commands):
    """The figures of reading the rows of `taught` and `others` (their "path": the file
    name given to quorvane-ink) as `got` (path -> text) with `cpu` (path -> ms)."""
    f = Figures()
    for rows, is_taught in ((taught, True), (others, False)):
        for r in rows:
            want = r["word"].strip().lower()
            have = got.get(r["path"], "").strip().lower()
            ok = want == have
            if is_taught:
                f.taught += 1
                f.taught_ok += ok
            else:
                f.others += 1
                f.others_ok += ok
                f.others_to_command += have in commands
            if not ok:
                f.misses.append((r["file"], r["word"], got.get(r["path"], "")))
            if r["path"] in cpu:
                f.cpu.append(cpu[r["path"]])
    return f


def weakest(by_writer):
    """The writer whose taught words were read least often exactly: (name, figures)."""
    return min(sorted(by_writer.items()), key=lambda item: item[1].taught_rate())


def by_style(writers, by_writer):
    """The writers' figures added up by style: counts, not their percentages, are added."""
    out = {}
    for name, f in by_writer.items():
        style = writers[name]["style"]
        out[style] = out[style] + f if style in out else f
    return out


def teach(args, env, teach_rows, k):
    """Teaches the first k samples of each word; checks that `quorvane-ink samples` lists
    each word with k samples."""
    tool = ink_tool(args)
    for word, rows in sorted(teach_rows.items()):
        proc = subprocess.run([tool, "learn", word] + [r["path"] for r in rows[:k]], capture_output=True,
                              text=True, env=env)
        if proc.returncode != 0:
            raise RuntimeError(f"quorvane-ink learn {word} failed ({proc.returncode}): {proc.stderr.strip()}")
    proc = subprocess.run([tool, "samples"], capture_output=True, text=True, env=env)
    listed = {}
    for line in proc.stdout.splitlines():
        word, _, n = line.rpartition("\t")
        if word and n.strip().isdigit():
            listed[word.lower()] = int(n)
    want = {word: k for word in teach_rows} if k else {}
    if proc.returncode != 0 or listed != want:
        raise RuntimeError(f"after teaching {k} samples of {len(teach_rows)} words, quorvane-ink samples lists"
                           f" {len(listed)} words ({sorted(set(listed.values()))} samples each), status {proc.returncode}:"
                           f" {proc.stderr.strip()}")


def measure_personal(setdir, args, commands, engine, ks):
    rows = read_labels(setdir)
    for r in rows:
        r["path"] = os.path.abspath(os.path.join(setdir, r["file"]))
    writers = split_personal(rows, commands, ks)
    if not writers:
        raise ValueError(f"{setdir} has no words")
    taught_words = sorted({word for w in writers.values() for word in w["teach"]})
    styles = sorted({w["style"] for w in writers.values()})
    reads = sum(len(w["taught"]) for w in writers.values())
    print(f"personal set {setdir}, engine {engine}: {len(writers)} writers in {len(styles)} styles;"
          f" {len(taught_words)} command words taught, {reads} later samples of them read (after the first"
          f" {max(ks)} of each); {sum(len(w['others']) for w in writers.values())} other words")
    results = {}  # k -> writer -> Figures
    status = 0
    for k in ks:
        results[k] = {}
        for name, w in writers.items():
            print(f"  k={k} {name}: teaching and reading {len(w['taught']) + len(w['others'])} inks", file=sys.stderr)
            with fresh_user() as env:
                if k:
                    teach(args, env, w["teach"], k)
                files = [r["path"] for r in w["taught"] + w["others"]]
                got, timing, returncode = recognize(args, files, engine, env)
            status |= returncode
            cpu = {f: c for f, (_, c) in timing.items()}
            results[k][name] = count(w["taught"], w["others"], got, cpu, commands)
        print_k(k, writers, results[k], args.errors)
    print_summary(ks, writers, results)
    return status


def _line(label, f):
    med = statistics.median(f.cpu) if f.cpu else float("nan")
    taught = f"{f.taught_rate():5.1f} % ({f.taught_ok}/{f.taught})"
    to_command = f"{f.others_to_command_rate():5.1f} % ({f.others_to_command}/{f.others})"
    others = f"{pct(f.others_ok, f.others):5.1f} %"
    return f"  {label:24} {taught:22} {to_command:21} {others:14} {med:6.1f} {percentile(f.cpu, 0.95):6.1f}"


def print_k(k, writers, by_writer, errors):
    print(f"k={k}: " + ("nothing taught" if k == 0 else f"{k} sample{'s' if k > 1 else ''} of each command word taught"))
    print(f"  {'':24} {'taught words exact':22} {'others as a command':21} {'others exact':14}"
          f" CPU ms: median, 95th")
    for name in sorted(by_writer):
        print(_line(name, by_writer[name]))
    for style, f in sorted(by_style(writers, by_writer).items()):
        print(_line("style " + style, f))
    total = sum(by_writer.values(), Figures())
    print(_line("all writers", total))
    name, f = weakest(by_writer)
    print(f"  weakest writer: {name}, taught words exact {f.taught_rate():.1f} %")
    if errors:
        for name in sorted(by_writer):
            for miss in by_writer[name].misses:
                print("    miss", f"k={k}", name, *miss, sep="\t")


def print_summary(ks, writers, results):
    print("summary: taught words read exactly % / other words read as a command word %")
    print(f"  {'':24}" + "".join(f"{'k=' + str(k):>16}" for k in ks))
    cell = lambda f: f"{f.taught_rate():.1f} / {f.others_to_command_rate():.1f}"
    for style in sorted({w["style"] for w in writers.values()}):
        print(f"  {style:24}" + "".join(f"{cell(by_style(writers, results[k])[style]):>16}" for k in ks))
    print(f"  {'all writers':24}" + "".join(f"{cell(sum(results[k].values(), Figures())):>16}" for k in ks))
    print(f"  {'weakest writer %':24}" + "".join(f"{weakest(results[k])[1].taught_rate():>16.1f}" for k in ks))

    def cpu(k):
        v = sum(results[k].values(), Figures()).cpu
        return f"{statistics.median(v) if v else float('nan'):.1f} / {percentile(v, 0.95):.1f}"
    print(f"  {'CPU ms median / 95th':24}" + "".join(f"{cpu(k):>16}" for k in ks))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/bin"))
    ap.add_argument("--engines", help='default "default,tesseract,trajectory"; with --personal "default"')
    ap.add_argument("--errors", action="store_true")
    ap.add_argument("--validation", action="store_true")
    ap.add_argument("--nonword", action="store_true")
    ap.add_argument("--commands")
    ap.add_argument("--personal", metavar="SETDIR", help="a set of tools/inkmodel/make_sets.py personal")
    ap.add_argument("--k", default="1,3,5", help="samples taught of each word (0, nothing taught, always)")
    ap.add_argument("sets", nargs="*")
    args = ap.parse_args()
    if args.personal:
        if args.sets or args.validation or args.nonword:
            ap.error("--personal measures its set alone")
        try:
            ks = parse_ks(args.k)
            commands = command_words()
            if args.commands:
                with open(args.commands, encoding="utf-8") as f:
                    commands |= {w.strip().lower() for w in f if w.strip()}
            status = 0
            for engine in (args.engines or "default").split(","):
                status |= measure_personal(args.personal, args, commands, engine, ks)
        except (ValueError, RuntimeError, OSError) as e:
            print(f"ink_accuracy.py: {e}", file=sys.stderr)
            return 2
        return status
    args.engines = args.engines or "default,tesseract,trajectory"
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
