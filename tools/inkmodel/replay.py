"""The recognizer's decision replayed on `quorvane-ink analyze` output (standard library
only: tune.py, tune_first_stage.py and the test tests/tools/ink_replay_test.py use it).

Each line of analyze output is one ink:

  {"file": F, "tap": BOOL,
   "engines": [{"name": N, "raw": the engine's own reading, "own": its score, "cpu_ms": MS}...],
   "candidates": [{"word": W, "listed": BOOL, "command": BOOL, "session_ending": BOOL,
                   "scores": {engine name: score...}}...]}

"listed": in the caller's lists or among the common words; "command": one of the caller's
command words; "session_ending": bound to a command that ends the session or the machine
(TInkCandidate in src/ink/TInkRecognizer.h).

decide() is DecideWord and read_early() is ReadEarly in src/ink/TInkRecognizer.cpp, TUNING
the shipped TRecognizerTuning and TESSERACT_ALONE_TUNING TesseractAloneTuning(): keep them
in step. tests/tools/ink_replay_test.py checks that they give the words `quorvane-ink
recognize` gives.
"""
import json
import os

# TRecognizerTuning's defaults (src/ink/TInkRecognizer.h), the combination's tuning.
TUNING = dict(weights={"tesseract": 0.5, "trajectory": 0.5}, bonus=3.0, margin=8.0, reject_fit=-3.0,
              reject_long_fit=-3.0, short_letters=3, reject_cmd_fit=-1e9, reject_cmd_lead=0.0,
              reject_cmd_worst=-1e9, no_word_when_empty=["trajectory"])
# The first stage: FirstEngine and SureLead.
FIRST_ENGINE = "trajectory"
SURE_LEAD = 7.0
# TesseractAloneTuning(): Tesseract reading alone (the trajectory weights missing, or
# `--engine tesseract`).
TESSERACT_ALONE_TUNING = dict(weights={"tesseract": 1.0}, bonus=2.0, margin=24.0, reject_fit=-1.75,
                              reject_long_fit=-1e9, short_letters=3, reject_cmd_fit=-3.0, reject_cmd_lead=5.0,
                              reject_cmd_worst=-1e9, no_word_when_empty=["trajectory"])


def load(jsonl, labels):
    """The analyses of a .jsonl file, each with "word" and "font" from LABELS (labels.tsv
    of the same files; None: "" and "?", ink that is no word)."""
    want = {}
    if labels:
        with open(labels, encoding="utf-8") as f:
            next(f)
            for line in f:
                cols = line.rstrip("\n").split("\t")
                want[cols[0]] = (cols[1], cols[2] if len(cols) > 2 else "?")
    rows = []
    with open(jsonl, encoding="utf-8") as f:
        for line in f:
            r = json.loads(line)
            name = os.path.basename(r["file"])
            r["word"], r["font"] = want.get(name, ("", "?"))
            rows.append(r)
    return rows


def choose(r, t):
    """The word chosen before rejection, with what rejection looks at:
    (word, is_command, fit, lead, unanimous, worst engine fit); word "" when there is no
    candidate."""
    if r["tap"]:
        return (".", False, 0.0, 1e9, True, 0.0)
    names = [e["name"] for e in r["engines"]]
    w = [t["weights"].get(n, 1.0) for n in names]
    raws = [e["raw"].lower() for e in r["engines"]]

    def comb(c):
        return sum(wi * c["scores"][n] for wi, n in zip(w, names))

    def unanimous(word):
        return bool(raws) and all(x == word.lower() for x in raws)

    best = second = None
    bs = ss = -1e300
    for c in r["candidates"]:
        if not c["listed"]:
            continue
        if c["session_ending"] and not unanimous(c["word"]):
            continue
        s = comb(c) + (t["bonus"] if c["command"] else 0.0)
        if s > bs:
            second, ss, best, bs = best, bs, c, s
        elif s > ss:
            second, ss = c, s
    raw, rs = None, -1e300
    for c in r["candidates"]:
        if c["listed"]:
            continue
        s = comb(c)
        if s > rs:
            raw, rs = c, s
    if raw is not None and (best is None or rs > bs + t["margin"]):
        second, ss, best, bs = best, bs, raw, rs
    if best is None:
        return ("", False, 0.0, 1e9, True, 0.0)
    own = sum(wi * e["own"] for wi, e in zip(w, r["engines"]))
    letters = max(1, len(best["word"]))
    fit = (comb(best) - own) / letters
    worst = min((best["scores"][e["name"]] - e["own"]) / letters for e, wi in zip(r["engines"], w) if wi > 0)
    lead = bs - ss if second is not None else 1e9
    return (best["word"], bool(best["command"]), fit, lead, unanimous(best["word"]), worst)


def rejected(ch, t):
    word, is_cmd, fit, lead, unan, worst = ch
    if unan or word in ("", "."):
        return False
    if fit < (t["reject_fit"] if len(word) <= t.get("short_letters", 3) else t.get("reject_long_fit", t["reject_fit"])):
        return True
    if is_cmd:
        if fit < t["reject_cmd_fit"] or worst < t["reject_cmd_worst"]:
            return True
        if lead < t["reject_cmd_lead"] and fit < t["reject_cmd_fit"] + t["reject_cmd_lead"]:
            return True
    return False


def no_word_when_empty(r, t):
    """An engine trained on ink that is no word read nothing: no word at all."""
    return not r["tap"] and any(e["raw"] == "" and e["name"] in t["no_word_when_empty"] for e in r["engines"])


def decide(r, t):
    """DecideWord: the word read from an analysis by every engine ("" for no word)."""
    if no_word_when_empty(r, t):
        return ""
    ch = choose(r, t)
    return "" if rejected(ch, t) else ch[0]


def read_early(first, lead):
    """ReadEarly: the first engine's word from an analysis by it alone (`quorvane-ink
    analyze --engine trajectory`), or None when every engine must read."""
    if first["tap"]:
        return "."
    if len(first["engines"]) != 1:
        return None  # no ink at all: no engine read
    engine = first["engines"][0]
    raw = engine["raw"]
    if raw == "":
        return ""
    read, others = None, -1e300
    for c in first["candidates"]:
        if read is None and c["word"].lower() == raw.lower():
            read = c
        else:
            others = max(others, c["scores"][engine["name"]])
    if read is None or not read["listed"] or read["session_ending"]:
        return None
    return read["word"] if read["scores"][engine["name"]] - others >= lead else None


def recognize_spelling(word, first):
    """The word as Recognize spells it. A candidate keeps the spelling of the engine that
    offered it first: Recognize reads the first engine first, analyze of every engine
    reads in the engines' order (Tesseract first). The scores ignore letter case, so only
    the letter case of the word can differ ("CALC" read by Tesseract, "calc" by the
    trajectory engine)."""
    for c in first["candidates"]:
        if c["word"].lower() == word.lower():
            return c["word"]
    return word


def staged(first_rows, lead=SURE_LEAD):
    """The recognizer's decision with the first stage (Recognize): the first engine's word
    when it is sure, else the decision of every engine together. first_rows: the analyses
    by the first engine alone, by file."""
    def decide_staged(r, t):
        first = first_rows[r["file"]]
        early = read_early(first, lead)
        return recognize_spelling(decide(r, t), first) if early is None else early
    return decide_staged


def command_words(rows):
    """The command words (lower case) among the candidates of a set's analyses."""
    cmd = set()
    for r in rows:
        for c in r["candidates"]:
            if c["command"]:
                cmd.add(c["word"].lower())
    return cmd
