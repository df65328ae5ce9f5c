#!/usr/bin/env python3
"""Typing speed: quorvane-keys against `xdotool type --delay 0`.

Types the same 2,000-character text (letters, digits, punctuation, capitals) into a
fresh text-field window with each tool and reports characters per second (from the
start of the tool to the last change of the field), the ratio, and whether the text
arrived exactly. Runs on the display of the test environment when QV_PRIVATE_DISPLAY is
set, otherwise on a private Xvfb with openbox that it starts and stops itself; it never
types on a user's desktop.

    bench/keys-vs-xdotool.py [BUILD_DIR]     (default: build)
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build", "bin")
LENGTH = 2000
ROUNDS = 5  # alternating; medians are reported
SPECIAL = {"+": "{+}", "^": "{^}", "%": "{%}", "~": "{~}", "(": "{(}", ")": "{)}", "{": "{{}", "}": "{}}"}


def make_text():
    rng = random.Random(4)
    alphabet = ("abcdefghijklmnopqrstuvwxyz" * 3 + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + "0123456789"
                + "     " + ".,;:!?'\"-_=+*/\\|@#$%^&()[]{}<>~`")
    return "".join(rng.choice(alphabet) for _ in range(LENGTH))


def as_sequence(text):
    return "".join(SPECIAL.get(c, c) for c in text)


def start_display(work):
    """A private Xvfb with openbox; answers (display, processes)."""
    number_file = os.path.join(work, "display")
    with open(number_file, "w") as f:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(f.fileno()), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
                                pass_fds=(f.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    display = ""
    for _ in range(200):
        with open(number_file) as f:
            display = f.read().strip()
        if display.isdigit():
            break
        time.sleep(0.05)
    display = ":" + display
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                          text=True).stdout.find("window id") >= 0:
            break
        time.sleep(0.05)
    return display, [wm, xvfb]


def read_field(out):
    try:
        with open(out, encoding="utf-8") as f:
            stamp, _, text = f.read().partition("\n")
            return int(stamp), text
    except (OSError, ValueError):
        return None, None


def run_one(name, command, text, work, env):
    out = os.path.join(work, name + ".txt")
    window = subprocess.Popen([os.path.join(BIN, "qv-keys-target"), "bench-" + name, out], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(500):
            if os.path.exists(out + ".ready"):
                break
            time.sleep(0.02)
        else:
            raise SystemExit("the text window did not become active")
        start = time.monotonic_ns()
        subprocess.run(command, env=env, check=False)
        sent = (time.monotonic_ns() - start) / 1e9
        # Wait until the field holds the text, or has not changed for two seconds.
        last, quiet_since = None, time.monotonic()
        while time.monotonic() - quiet_since < 2.0:
            stamp, typed = read_field(out)
            if typed == text:
                break
            if stamp != last:
                last, quiet_since = stamp, time.monotonic()
            time.sleep(0.01)
        stamp, typed = read_field(out)
        seconds = (stamp - start) / 1e9 if stamp else float("nan")
        return seconds, sent, typed == text, typed or ""
    finally:
        window.kill()
        window.wait()


def main():
    procs = []
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        if os.environ.get("QV_PRIVATE_DISPLAY") and os.environ.get("DISPLAY") == os.environ["QV_PRIVATE_DISPLAY"]:
            display = os.environ["DISPLAY"]
        else:
            display, procs = start_display(work)
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            env.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime)
        try:
            subprocess.run(["setxkbmap", "-layout", "us"], env=env, check=True)
            text = make_text()
            commands = {
                "quorvane-keys": [os.path.join(BIN, "quorvane-keys"), as_sequence(text)],
                "xdotool": ["xdotool", "type", "--delay", "0", text],
            }
            rounds = {name: [] for name in commands}
            for i in range(ROUNDS):
                for name, command in commands.items():
                    rounds[name].append(run_one(f"{name}-{i}", command, text, work, env))
        finally:
            for p in procs:
                p.terminate()
                p.wait()
    print(f"text: {LENGTH} characters (letters, digits, punctuation, capitals), display {display}, "
          f"{ROUNDS} rounds, medians")
    print("tool            arrived    chars/s   (tool itself ended after)  exact")
    median = {}
    for name, runs in rounds.items():
        seconds = statistics.median(r[0] for r in runs)
        sent = statistics.median(r[1] for r in runs)
        exact = sum(1 for r in runs if r[2])
        median[name] = seconds
        print(f"{name:14s} {seconds:7.3f} s  {LENGTH / seconds:9.0f}   ({sent:.3f} s)"
              f"                  {exact}/{len(runs)}")
        print("    rounds (s): " + " ".join(f"{r[0]:.3f}" for r in runs))
    print(f"quorvane-keys is {median['xdotool'] / median['quorvane-keys']:.2f} times as fast as xdotool")
    return 0 if all(r[2] for r in rounds["quorvane-keys"]) else 1


if __name__ == "__main__":
    sys.exit(main())
