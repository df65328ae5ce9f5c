#!/usr/bin/python3
"""Recognized words on the real ink window (run by inkwindow_bench.sh on its display,
under dbus-run-session):
 - the time from the recognition timer's expiry (last pen-up + Delay) until the status
   line shows " - Ok" for a word bound to a stand-in program, median of 20;
 - resident memory after start and after every 100 recognized words, up to WORDS (300
   unless set in the environment), which shows whether it grows with the words or levels
   off.
Usage: inkwindow_words.py BIN_DIR
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import inkwindow_e2e as e2e  # noqa: E402

DELAY_MS = 1000  # the default delay: drawing under load never pauses that long
WORDS = int(os.environ.get("WORDS", "300"))


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    if "--on-own-buses" not in sys.argv:
        sys.exit(e2e.run_on_own_buses(__file__, sys.argv[1:]))
    sys.argv.remove("--on-own-buses")
    os.environ["DISPLAY"] = os.environ.pop("QV_TEST_DISPLAY", "")
    e2e.BIN = sys.argv[1]
    s, a11y = e2e.Session(), e2e.A11y()
    try:
        s.standin("qv-bench-mailer")
        s.write_profiles("[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B2E}]\nHeaderName=mail\nProgramType=1\n"
                         "ProgramName=qv-bench-mailer\n"
                         "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B2F}]\nHeaderName=word\nProgramType=1\n"
                         "ProgramName=qv-bench-mailer\n")
        s.write_options("[Options]\nDelay=%d\nPlaySound=0\n" % DELAY_MS)
        p = s.start()
        win = e2e.wait_shown(p)
        app = a11y.app(p.pid)
        status_bar = a11y.find(app, e2e.Atspi.Role.STATUS_BAR)
        samples = [e2e.read_inkml(os.path.join(e2e.DATA, "ink", n)) for n in ("mail-printed.inkml", "word-printed.inkml")]
        time.sleep(3)  # the engine loads in the background
        rss_start = rss_mb(p.pid)

        final = (" - Ok", " - Not Found", " - Failed")

        def write(strokes):
            """Writes one word; answers the final status line and the time from the
            timer's expiry to it."""
            before = status_bar.get_name()
            e2e.draw(win, strokes, last_up=False)
            # The pen-up is sent at the earliest now, so the time below is an upper bound.
            up = time.monotonic()
            subprocess.run(["xdotool", "mouseup", "1"], check=True)
            changed = False
            while time.monotonic() - up < 10:
                text = status_bar.get_name()
                changed = changed or text != before
                if changed and text.endswith(final):
                    return text, (time.monotonic() - up) * 1000.0 - DELAY_MS
                time.sleep(0.001)
            return None, None

        # Words alternate, so consecutive words end in different status lines.
        words = [(samples[i % 2], ("MAIL", "WORD")[i % 2]) for i in range(WORDS)]
        write(words[0][0])  # the first recognition may still wait for the engine
        times, misread, rss = [], 0, []
        for n, (strokes, expect) in enumerate(words[1:], 2):
            text, ms = write(strokes)
            if text == "Command : %s - Ok" % expect:
                if len(times) < 20:
                    times.append(ms)
            else:
                misread += 1
            if n % 100 == 0:
                rss.append((n, rss_mb(p.pid)))
        print("timer expiry to ' - Ok' (ms, %d words): median %.1f, min %.1f, max %.1f"
              % (len(times), statistics.median(times), min(times), max(times)))
        print("words read otherwise than written: %d of %d" % (misread, WORDS - 1))
        print("resident memory (MB): after start %.1f, " % rss_start
              + ", ".join("after %d words %.1f" % (n, mb) for n, mb in rss))
    finally:
        s.close()
        a11y.close()


if __name__ == "__main__":
    main()
