#!/usr/bin/python3
"""End-to-end tests of the ink window on the private test display.

Run as: python3 inkwindow_e2e.py CASE
Each case starts the real program with a temporary HOME and runtime folder and reads the
window's texts through the accessibility bus (AT-SPI), the way assistive tools do.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import ctypes

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

BIN = os.environ.get("QV_BIN_DIR", "")
# The repository's test data (tests/data), beside this folder.
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
TITLE = "Quorvane Deza"


def die_with_parent():
    """Run in each started child: it is killed should this script die first."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def fail(msg):
    print("FAIL:", msg, file=sys.stderr)
    sys.exit(1)


def wait_for(pred, timeout=10.0, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        value = pred()
        if value:
            return value
        time.sleep(step)
    return None


class Session:
    """A temporary user: HOME, XDG folders, a runtime folder and stand-in programs."""

    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="qv-e2e-")
        root = self.tmp.name
        self.home = os.path.join(root, "home")
        self.config = os.path.join(self.home, ".config")
        self.runtime = os.path.join(root, "runtime")
        self.bin = os.path.join(root, "bin")
        self.record = os.path.join(root, "record")
        for d in (self.home, self.config, self.bin, self.record):
            os.makedirs(d)
        os.mkdir(self.runtime, 0o700)
        self.env = dict(os.environ)
        self.env.update(
            HOME=self.home,
            XDG_CONFIG_HOME=self.config,
            XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
            XDG_RUNTIME_DIR=self.runtime,
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            PATH=self.bin + os.pathsep + os.environ.get("PATH", ""),
        )
        self.env.pop("QT_QPA_PLATFORM", None)
        self.procs = []

    def standin(self, name):
        """A program `name`, first on PATH, that records that it ran."""
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/%s.tmp" && mv "%s/%s.tmp" "%s/%s.args"\n'
                    % (self.record, name, self.record, name, self.record, name))
        os.chmod(path, 0o755)
        return os.path.join(self.record, name + ".args")

    def start(self):
        log = open(os.path.join(self.tmp.name, "quorvane-%d.log" % len(self.procs)), "w")
        p = subprocess.Popen([os.path.join(BIN, "quorvane")], env=self.env, stdout=log, stderr=subprocess.STDOUT,
                             preexec_fn=die_with_parent)
        self.procs.append(p)
        return p

    def profiles_file(self):
        return os.path.join(self.config, "Quorvane", "Profiles.plist")

    def write_profiles(self, text):
        os.makedirs(os.path.dirname(self.profiles_file()), exist_ok=True)
        with open(self.profiles_file(), "w") as f:
            f.write(text)

    def update_checked_today(self):
        """The update check is not due: it would open its window over the dialogs of a
        new user's first editor."""
        import datetime
        import struct
        days = (datetime.datetime.now() - datetime.datetime(1899, 12, 30)).total_seconds() / 86400.0
        os.makedirs(os.path.join(self.config, "Quorvane"), exist_ok=True)
        with open(os.path.join(self.config, "Quorvane", "Registry.ini"), "w") as f:
            f.write("[Software\\Quorvane]\nUpdatedCheckedOn=hex:%s\n" % struct.pack("<d", days).hex())

    def options_file(self):
        return os.path.join(self.config, "Quorvane", "Options.ini")

    def write_options(self, text):
        os.makedirs(os.path.dirname(self.options_file()), exist_ok=True)
        with open(self.options_file(), "w") as f:
            f.write(text)

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        self.tmp.cleanup()


def search_windows(args):
    """Ids of the windows `xdotool search` finds. This xdotool ends the whole search on an
    X error when any window of the display is destroyed while it looks at it (the windows
    of tests running beside this one come and go), so such a run is repeated."""
    for _ in range(20):
        r = subprocess.run(["xdotool", "search"] + args, capture_output=True, text=True)
        if "X Error" not in r.stderr:
            return [int(w) for w in r.stdout.split()]
        time.sleep(0.05)
    fail("xdotool search %r kept failing: %s" % (args, r.stderr.strip()))


def named_windows(pid, name):
    """Visible windows of the process whose title is exactly `name`."""
    found = search_windows(["--all", "--onlyvisible", "--pid", str(pid), "--name", "^%s$" % re.escape(name)])
    # The title is a regular expression: check it exactly.
    return [w for w in found
            if subprocess.run(["xdotool", "getwindowname", str(w)], capture_output=True, text=True).stdout.strip() == name]


def visible_windows(pid):
    return named_windows(pid, TITLE)


def wait_shown(proc):
    wins = wait_for(lambda: visible_windows(proc.pid) or (proc.poll() is not None and ["gone"]), 15)
    if not wins or wins == ["gone"]:
        fail("the window was not shown (exit status %s)" % proc.poll())
    return wins[0]


# ---- X properties ------------------------------------------------------------------

def xprop(args):
    r = subprocess.run(["xprop"] + args, capture_output=True, text=True)
    return r.stdout.split("=", 1)[1] if "=" in r.stdout else ""


def atoms(win, prop):
    return [a.strip() for a in xprop(["-id", str(win), prop]).split(",") if a.strip()]


def numbers(args):
    return [int(v, 0) for v in re.findall(r"0x[0-9a-fA-F]+|\d+", xprop(args))]


def stacking():
    """Client windows bottom to top."""
    r = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True, text=True)
    return [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", r.stdout)]


def client_size(win):
    r = subprocess.run(["xwininfo", "-id", str(win)], capture_output=True, text=True).stdout
    return int(re.search(r"Width: (\d+)", r).group(1)), int(re.search(r"Height: (\d+)", r).group(1))


def client_origin(win):
    r = subprocess.run(["xwininfo", "-id", str(win)], capture_output=True, text=True).stdout
    return (int(re.search(r"Absolute upper-left X: +(-?\d+)", r).group(1)),
            int(re.search(r"Absolute upper-left Y: +(-?\d+)", r).group(1)))


def send_wm_state(win, add, *names):
    """Asks the window manager to change the window's state, as a pager or a title bar's
    button does (an EWMH _NET_WM_STATE client message)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(None)
    if not dpy:
        fail("cannot open the display")
    ev = Event()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = win
    ev.xclient.message_type = x11.XInternAtom(dpy, b"_NET_WM_STATE", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = 1 if add else 0
    for i, name in enumerate(names[:2]):
        ev.xclient.data[1 + i] = x11.XInternAtom(dpy, name.encode(), 0)
    ev.xclient.data[3] = 2  # a pager or similar tool
    x11.XSendEvent(dpy, x11.XDefaultRootWindow(dpy), 0, (1 << 19) | (1 << 20), ctypes.byref(ev))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


# ---- accessibility -----------------------------------------------------------------

class A11y:
    def __init__(self):
        # The session bus of this test starts the accessibility bus on first use (see
        # run_on_own_buses); the program and this script find it on the session bus.
        def bus_up():
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
            m = re.search(r'string "([^"]+)"', r.stdout)
            if r.returncode != 0 or not m:
                return False
            names = subprocess.run(["dbus-send", "--bus=" + m.group(1), "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                                   capture_output=True, text=True)
            return names.returncode == 0
        # The client library aborts the process when the bus is not there yet.
        if not wait_for(bus_up, 15):
            fail("the accessibility bus did not start")

    def app(self, pid):
        def find():
            try:
                desktop = Atspi.get_desktop(0)
                for i in range(desktop.get_child_count()):
                    a = desktop.get_child_at_index(i)
                    try:
                        if a is not None and a.get_process_id() == pid:
                            return a
                    except Exception:
                        pass
            except Exception:
                pass
            return None
        return wait_for(find, 15)

    @staticmethod
    def walk(node, depth=0):
        if node is None or depth > 30:
            return
        yield node
        try:
            n = node.get_child_count()
        except Exception:
            return
        for i in range(n):
            try:
                yield from A11y.walk(node.get_child_at_index(i), depth + 1)
            except Exception:
                continue

    def find(self, app, role, name=None):
        # Read afresh: the client library caches names and children.
        try:
            app.clear_cache()
        except Exception:
            pass
        for node in self.walk(app):
            try:
                if node.get_role() == role and (name is None or node.get_name() == name):
                    return node
            except Exception:
                continue
        return None

    def status(self, app):
        sb = self.find(app, Atspi.Role.STATUS_BAR)
        return sb.get_name() if sb else None

    def close(self):
        pass


# ---- ink ---------------------------------------------------------------------------

def read_inkml(path):
    """The strokes of an InkML file as lists of (x, y) points."""
    with open(path) as f:
        text = f.read()
    strokes = []
    for body in re.findall(r"<trace(?:\s[^>]*)?>(.*?)</trace>", text, re.S):
        pts = []
        for point in body.split(","):
            values = point.split()
            if len(values) >= 2:
                pts.append((int(float(values[0])), int(float(values[1]))))
        if pts:
            strokes.append(pts)
    return strokes


def draw(win, strokes, dx=2, dy=4, last_up=True, pace="0.003"):
    """Writes the strokes on the window with the mouse, in one xdotool run; with last_up
    False the pen stays down at the end. Points follow each other `pace` seconds apart,
    as a pen's do, so that a busy program still sees every point."""
    cmd = ["xdotool"]
    for pts in strokes:
        x, y = pts[0]
        cmd += ["mousemove", "--window", str(win), str(x + dx), str(y + dy), "mousedown", "1"]
        for x, y in pts[1:]:
            cmd += ["sleep", pace, "mousemove", "--window", str(win), str(x + dx), str(y + dy)]
        cmd += ["mouseup", "1"]
    if not last_up:
        cmd.pop()
        cmd.pop()
    subprocess.run(cmd, check=True)


def wait_status(a11y, app, pred, timeout=15):
    return wait_for(lambda: (lambda t: t if t and pred(t) else None)(a11y.status(app)), timeout)


# ---- cases -------------------------------------------------------------------------

def read_ini_section(path, section):
    values, current = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
            elif current == section and "=" in line:
                k, v = line.split("=", 1)
                values[k.strip()] = v.strip()
    return values


def case_sigterm(s, a11y):
    """SIGTERM ends the program at once, with no question and its placement saved."""
    s.write_options("[Options]\nConfirmOnExit=1\nMinimizeToTray=0\n")
    p = s.start()
    win = wait_shown(p)
    app = a11y.app(p.pid)
    if not app or a11y.status(app) != "Ready : Ink Your Command":
        fail("status line not readable: %r" % (app and a11y.status(app)))
    subprocess.run(["xdotool", "windowmove", str(win), "100", "80"], check=True)

    # Wait until the program itself knows where its window now is.
    def moved():
        frame = a11y.find(app, Atspi.Role.FRAME) or a11y.find(app, Atspi.Role.FILLER, TITLE)
        if not frame:
            return False
        box = Atspi.Component.get_extents(frame, Atspi.CoordType.SCREEN)
        return box.x < 300 and box.y < 300
    if not wait_for(moved, 10):
        fail("the window did not move")
    p.send_signal(signal.SIGTERM)
    try:
        rc = p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        fail("still running 5 s after SIGTERM (a question would keep it)")
    if rc != 0:
        fail("exit status %d after SIGTERM" % rc)
    placement = read_ini_section(s.options_file(), "FrmMainForm")
    if set(placement) != {"Left", "Top", "Width", "Height"}:
        fail("placement not saved: %r" % placement)
    if not (abs(int(placement["Left"]) - 100) <= 10 and abs(int(placement["Top"]) - 80) <= 40):
        fail("saved position is not the window's last one: %r" % placement)
    if int(placement["Width"]) < 430 or int(placement["Height"]) < 156:
        fail("saved size is not the frame's: %r" % placement)


def case_second_start(s, a11y):
    """A second start leaves one process and shows the first window."""
    first = s.start()
    win = wait_shown(first)
    subprocess.run(["xdotool", "windowminimize", "--sync", str(win)], check=True)
    second = s.start()
    try:
        rc = second.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fail("the second start did not end")
    if rc != 0:
        fail("second start ended with status %d" % rc)
    if first.poll() is not None:
        fail("the first program ended")
    if not wait_for(lambda: win in visible_windows(first.pid), 5):
        fail("the first window was not shown again")
    r = subprocess.run(["pgrep", "-u", str(os.getuid()), "-f", "^%s$" % os.path.join(BIN, "quorvane")],
                       capture_output=True, text=True, env=s.env)
    pids = {int(x) for x in r.stdout.split()} & {p.pid for p in s.procs}
    if pids != {first.pid}:
        fail("running ink windows of this test: %r" % pids)


def case_exit_question_no(s, a11y):
    """Exit asks the question; No keeps the program running, Yes ends it."""
    s.write_options("[Options]\nConfirmOnExit=1\n")
    # A shortcut of the user's bound to the Exit operation; quorvane-run hands it to the
    # running window.
    s.write_profiles("[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B2C}]\nHeaderName=bye\nProgramType=1\n"
                     "ProgramName=Internal:Quorvane_Exit\n")
    p = s.start()
    wait_shown(p)
    app = a11y.app(p.pid)
    if not app:
        fail("no accessible application")

    def answer(button):
        r = subprocess.run([os.path.join(BIN, "quorvane-run"), "bye"], env=s.env, capture_output=True, text=True,
                           timeout=20)
        if r.stdout.strip() != "Command : BYE - Ok":
            fail("quorvane-run bye: %r" % r.stdout)

        def question():
            box = a11y.find(app, Atspi.Role.PUSH_BUTTON, button) or a11y.find(app, Atspi.Role.PUSH_BUTTON, "&" + button)
            label = a11y.find(app, Atspi.Role.LABEL, "Do you want to close %s?" % TITLE)
            return box if (box and label) else None
        btn = wait_for(question, 20)
        if not btn:
            tree = [(n.get_role_name(), n.get_name()) for n in a11y.walk(app)]
            fail("the exit question did not appear; the program shows %r" % tree)
        Atspi.Action.do_action(btn, 0)

    answer("No")
    time.sleep(1.0)
    if p.poll() is not None:
        fail("the program ended after No")
    if not visible_windows(p.pid):
        fail("the window is gone after No")
    answer("Yes")
    try:
        p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        fail("the program kept running after Yes")


def start_with(s, a11y, profiles):
    """Starts the program with these shortcuts, its pen rest longer than any pause of the
    drawing under load: the process, its window and its accessible application."""
    s.write_profiles(profiles)
    s.write_options("[Options]\nDelay=1500\n")
    p = s.start()
    win = wait_shown(p)
    app = a11y.app(p.pid)
    if not app:
        fail("no accessible application")
    return p, win, app


def write_mail(a11y, app, win):
    """Writes "mail" on the window; the status line once the word has run."""
    draw(win, read_inkml(os.path.join(DATA, "ink", "mail-printed.inkml")))
    return wait_status(a11y, app, lambda t: t.endswith((" - Ok", " - Failed", " - Not Found")) or t.startswith("Error"))


def case_draw_word(s, a11y):
    """A word written on the window starts the program bound to it."""
    record = s.standin("qv-e2e-mailer")
    p, win, app = start_with(s, a11y, "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B2D}]\nHeaderName=mail\nProgramType=1\n"
                                      "ProgramName=qv-e2e-mailer\nParameter=--from-ink\n")
    status = write_mail(a11y, app, win)
    if status != "Command : MAIL - Ok":
        fail("status line: %r" % status)
    if not wait_for(lambda: os.path.exists(record), 5):
        fail("the stand-in bound to the word did not run")
    with open(record) as f:
        if f.read().split() != ["--from-ink"]:
            fail("the stand-in got other arguments")


def case_text_shortcut(s, a11y):
    """Writing a word while a text field of another window is active types the lines of
    the word's Text shortcut into that field: the ink window never takes the focus."""
    s.write_profiles("[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B30}]\nHeaderName=mail\nProgramType=2\n"
                     "ScriptLineCount=2\nScriptLine0=Hello Ann,\nScriptLine1=see you {(}soon{)}!\n")
    s.write_options("[Options]\nDelay=1500\n")  # longer than any pause of the drawing under load
    out = os.path.join(s.tmp.name, "typed.txt")
    target = subprocess.Popen([os.path.join(BIN, "qv-keys-target"), "Notes", out], env=s.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    s.procs.append(target)
    if not wait_for(lambda: os.path.exists(out + ".ready"), 15):
        fail("the text field window did not become active")
    p = s.start()
    win = wait_shown(p)
    app = a11y.app(p.pid)
    if not app:
        fail("no accessible application")
    draw(win, read_inkml(os.path.join(DATA, "ink", "mail-printed.inkml")))
    status = wait_status(a11y, app, lambda t: t.endswith((" - Ok", " - Failed", " - Not Found")) or t.startswith("Error"))
    if status != "Command : MAIL - Ok":
        fail("status line: %r" % status)

    def typed():
        try:
            with open(out) as f:
                return f.read().split("\n", 1)[1]
        except (OSError, IndexError):
            return None
    want = "Hello Ann,\nsee you (soon)!"
    if not wait_for(lambda: typed() == want, 10):
        fail("the field holds %r" % typed())


def case_app_shortcuts(s, a11y):
    """The same word types what the application in front has for it: two windows with
    different WM_CLASS, a Text shortcut for each and one for every application; the
    keys reach the window that had the focus."""
    s.write_profiles("[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B40}]\nHeaderName=mail\nProgramType=2\n"
                     "ScriptLineCount=1\nScriptType=0\nScriptLine0=GGG\n"
                     "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B41}]\nHeaderName=mail\nProgramType=2\n"
                     "ScriptLineCount=1\nScriptType=0\nScriptLine0=AAA\nApplications=qv-alpha-notes\n"
                     "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B42}]\nHeaderName=mail\nProgramType=2\n"
                     "ScriptLineCount=1\nScriptType=0\nScriptLine0=BBB\nApplications=other; qvbetanotes\n")
    s.write_options("[Options]\nDelay=1500\n")  # longer than any pause of the drawing under load

    def target(name, instance, cls):
        out = os.path.join(s.tmp.name, name + ".txt")
        env = dict(s.env, RESOURCE_NAME=instance)
        proc = subprocess.Popen([os.path.join(BIN, "qv-keys-target"), name, out, cls], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        s.procs.append(proc)
        if not wait_for(lambda: os.path.exists(out + ".ready"), 15):
            fail("the window %s did not become active" % name)
        with open(out + ".ready") as f:
            return out, int(f.read().strip())

    # Matched by the instance name for the one, by the class (letter case aside) for the other.
    alpha, alpha_win = target("Alpha", "qv-alpha-notes", "QvAlphaClass")
    beta, beta_win = target("Beta", "qv-beta-instance", "QvBetaNotes")
    for win, want in ((alpha_win, "qv-alpha-notes"), (beta_win, "QvBetaNotes")):
        if want not in xprop(["-id", str(win), "WM_CLASS"]):
            fail("WM_CLASS of %d: %r" % (win, xprop(["-id", str(win), "WM_CLASS"])))
    p = s.start()
    win = wait_shown(p)
    app = a11y.app(p.pid)
    if not app:
        fail("no accessible application")

    def typed(out):
        try:
            with open(out) as f:
                return f.read().split("\n", 1)[1]
        except (OSError, IndexError):
            return None

    def write_mail(check_status):
        draw(win, read_inkml(os.path.join(DATA, "ink", "mail-printed.inkml")))
        if not check_status:
            return  # the line may still show the last word's outcome: the typed text tells
        status = wait_status(a11y, app,
                             lambda t: t.endswith((" - Ok", " - Failed", " - Not Found")) or t.startswith("Error"))
        if status != "Command : MAIL - Ok":
            fail("status line: %r" % status)

    # Beta has the focus (it came last).
    write_mail(True)
    if not wait_for(lambda: typed(beta) == "BBB", 10):
        fail("Beta holds %r, Alpha %r" % (typed(beta), typed(alpha)))
    subprocess.run(["xdotool", "windowactivate", "--sync", str(alpha_win)], check=True)
    def active():
        r = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
        return int(r.stdout) if r.stdout.strip().isdigit() else None
    if not wait_for(lambda: active() == alpha_win, 5):
        fail("Alpha did not become active")
    write_mail(False)
    if not wait_for(lambda: typed(alpha) == "AAA", 10):
        fail("Alpha holds %r, Beta %r" % (typed(alpha), typed(beta)))
    time.sleep(0.3)
    if typed(beta) != "BBB":
        fail("Beta got more keys: %r" % typed(beta))


def _x11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        fail("cannot open the display")
    return x11, dpy


def keys_down():
    """The key codes that the X server holds down now."""
    x11, dpy = _x11()
    keys = (ctypes.c_char * 32)()
    x11.XQueryKeymap(dpy, keys)
    x11.XCloseDisplay(dpy)
    return [kc for kc in range(256) if keys.raw[kc // 8] & (1 << (kc % 8))]


def keycode_of(name):
    x11, dpy = _x11()
    code = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(name.encode()))
    x11.XCloseDisplay(dpy)
    if not code:
        fail("no key code for %s" % name)
    return code


def case_text_shortcut_signal(s, a11y):
    """A signal while a Text shortcut types with Control held: the program stops typing,
    lets go of Control and every other key on the X server, and ends."""
    # Characters of no US key go through spare key codes, which takes a while each.
    greek = "".join(chr(c) for c in range(0x3B1, 0x3CA)) * 20
    s.write_profiles("[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B31}]\nHeaderName=mail\nProgramType=2\n"
                     "ScriptLineCount=1\nScriptLine0=^(%s)\n" % greek)
    s.write_options("[Options]\nDelay=1500\nConfirmOnExit=1\n")
    out = os.path.join(s.tmp.name, "typed.txt")
    target = subprocess.Popen([os.path.join(BIN, "qv-keys-target"), "Notes", out], env=s.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    s.procs.append(target)
    if not wait_for(lambda: os.path.exists(out + ".ready"), 15):
        fail("the text field window did not become active")
    control = keycode_of("Control_L")
    try:
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            if keys_down():
                fail("keys held before the case: %r" % keys_down())
            p = s.start()
            win = wait_shown(p)
            draw(win, read_inkml(os.path.join(DATA, "ink", "mail-printed.inkml")))
            if not wait_for(lambda: control in keys_down(), 20, 0.005):
                fail("Control never went down (the word was not typed)")
            time.sleep(0.1)
            p.send_signal(sig)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                fail("still running 10 s after %s" % sig.name)
            if keys_down():
                fail("keys still held after %s: %r" % (sig.name, keys_down()))
    finally:
        subprocess.run(["xdotool", "keyup", "Control_L"])
def set_field(a11y, app, name, text):
    """Fills the text field `name` of the program's windows, as assistive tools do."""
    def field():
        for role in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
            node = a11y.find(app, role, name)
            if node:
                return node
        return None
    node = wait_for(field, 10)
    if not node:
        fail("no field %r; the program shows %r" % (name, [(n.get_role_name(), n.get_name()) for n in a11y.walk(app)]))
    if not Atspi.EditableText.set_text_contents(node, text):
        fail("could not fill %r" % name)
    if not wait_for(lambda: Atspi.Text.get_text(node, 0, -1) == text, 5):
        fail("the field %r holds %r" % (name, Atspi.Text.get_text(node, 0, -1)))


def press(a11y, app, name, with_mouse=False):
    """Presses a button through its accessible action, or with the mouse for a button
    whose press opens a modal dialog (the action would answer only once it closed)."""
    button = wait_for(lambda: a11y.find(app, Atspi.Role.PUSH_BUTTON, name), 10)
    if not button:
        fail("no button %r" % name)
    if not with_mouse:
        Atspi.Action.do_action(button, 0)
        return
    box = Atspi.Component.get_extents(button, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1"],
                   check=True)


def case_add_button(s, a11y):
    """A shortcut added through the window's Add button (its word typed, its program
    chosen) is in Profiles.plist at once and runs when its word is written."""
    record = s.standin("qv-e2e-mailer")
    program = os.path.join(s.bin, "qv-e2e-mailer")
    s.write_options("[Options]\nDelay=1500\n")  # longer than any pause of the drawing under load
    p = s.start()
    win = wait_shown(p)
    app = a11y.app(p.pid)
    if not app:
        fail("no accessible application")
    press(a11y, app, "Add a new Command", with_mouse=True)
    if not wait_for(lambda: a11y.find(app, Atspi.Role.LABEL, "Write your shortcut here"), 10):
        fail("the add dialog did not appear")
    set_field(a11y, app, "Shortcut", "mail")
    set_field(a11y, app, "Program", program)
    set_field(a11y, app, "Parameters", "--added")
    press(a11y, app, "Ok")

    def saved():
        try:
            for section in re.findall(r"^\[([^\]]+)\]", open(s.profiles_file()).read(), re.M):
                values = read_ini_section(s.profiles_file(), section)
                if values.get("HeaderName") == "mail":
                    return values
        except OSError:
            return None
        return None
    values = wait_for(saved, 5)
    if not values:
        fail("the shortcut is not in Profiles.plist")
    if values.get("ProgramType") != "1" or values.get("ProgramName") != program or values.get("Parameter") != "--added":
        fail("saved as %r" % values)
    if not wait_for(lambda: not a11y.find(app, Atspi.Role.LABEL, "Write your shortcut here"), 5):
        fail("the add dialog stayed open")

    draw(win, read_inkml(os.path.join(DATA, "ink", "mail-printed.inkml")))
    status = wait_status(a11y, app, lambda t: t.endswith((" - Ok", " - Failed", " - Not Found")) or t.startswith("Error"))
    if status != "Command : MAIL - Ok":
        fail("status line: %r" % status)
    if not wait_for(lambda: os.path.exists(record), 5):
        fail("the program of the new shortcut did not run")
    with open(record) as f:
        if f.read().split() != ["--added"]:
            fail("the program got other arguments")


def click_extents(node):
    box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1"],
                   check=True)


def draw_into(box, strokes, pace="0.003"):
    """Writes the strokes into the screen rectangle `box`, scaled down to fit it."""
    xs = [x for st in strokes for x, _ in st]
    ys = [y for st in strokes for _, y in st]
    w, h = max(xs) - min(xs) or 1, max(ys) - min(ys) or 1
    k = min(1.0, (box.width - 20) / w, (box.height - 20) / h)
    cmd = ["xdotool"]
    for pts in strokes:
        for i, (x, y) in enumerate(pts):
            sx = box.x + 10 + int((x - min(xs)) * k)
            sy = box.y + 10 + int((y - min(ys)) * k)
            if i:
                cmd += ["sleep", pace]
            cmd += ["mousemove", str(sx), str(sy)]
            if not i:
                cmd += ["mousedown", "1"]
        cmd += ["mouseup", "1"]
    subprocess.run(cmd, check=True)


def case_teach(s, a11y):
    """The teaching window, opened from the editor's Shortcut menu, keeps each writing of
    the word as a sample in the user's data folder: three writings, three samples."""
    s.update_checked_today()
    _, _, app = start_with(s, a11y, "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B31}]\nHeaderName=mail\nProgramType=1\n"
                                      "ProgramName=qv-e2e-mailer\n")
    press(a11y, app, "Open Commands", with_mouse=True)
    menu = wait_for(lambda: a11y.find(app, Atspi.Role.MENU_ITEM, "Shortcut"), 10)
    if not menu:
        fail("the editor did not appear; the program shows %r"
             % [(n.get_role_name(), n.get_name()) for n in a11y.walk(app)])
    click_extents(menu)
    item = wait_for(lambda: a11y.find(app, Atspi.Role.MENU_ITEM, "Teach the Pen Your Hand..."), 10)
    if not item:
        fail("no teaching item in the Shortcut menu")
    click_extents(item)
    area = wait_for(lambda: a11y.find(app, Atspi.Role.FILLER, "Write the word here")
                    or a11y.find(app, Atspi.Role.PANEL, "Write the word here"), 10)
    if not area:
        fail("the teaching window did not appear")
    samples = os.path.join(s.config, "Quorvane", "InkSamples", "mail")

    def kept():
        try:
            return len([n for n in os.listdir(samples) if n.endswith(".inkml")])
        except OSError:
            return 0
    ink = read_inkml(os.path.join(DATA, "ink", "mail-printed.inkml"))
    for n in (1, 2, 3):
        draw_into(Atspi.Component.get_extents(area, Atspi.CoordType.SCREEN), ink)
        if not wait_for(lambda: kept() == n, 20):
            fail("after writing %d times, %d samples are kept" % (n, kept()))
    if not wait_for(lambda: a11y.find(app, Atspi.Role.LABEL, "3 samples: enough to read your hand"), 10):
        fail("the window does not count three samples")


def case_status_reason(s, a11y):
    """Why a word failed reaches the user on the inactive window: the status line's
    tooltip shows when the pointer rests on it, and a click (or a tap) opens a panel, for
    a pen that cannot hover."""
    p, win, app = start_with(s, a11y, "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B32}]\nHeaderName=mail\nProgramType=1\n"
                                      "ProgramName=qv-e2e-no-such-program\n")
    status = write_mail(a11y, app, win)
    if status is None or status.lower() != "command : mail - failed":
        fail("status line: %r" % status)

    def says_why():
        try:
            app.clear_cache()
        except Exception:
            pass
        for node in a11y.walk(app):
            try:
                if "qv-e2e-no-such-program" in (node.get_name() or ""):
                    return node
            except Exception:
                continue
        return None
    bar = a11y.find(app, Atspi.Role.STATUS_BAR)
    box = Atspi.Component.get_extents(bar, Atspi.CoordType.SCREEN)
    spot = [str(box.x + box.width // 3), str(box.y + box.height // 2)]
    subprocess.run(["xdotool", "mousemove", spot[0], str(int(spot[1]) - 30), "sleep", "0.2", "mousemove"] + spot,
                   check=True)
    if not wait_for(says_why, 10):
        fail("no tooltip says why the word failed")
    subprocess.run(["xdotool", "mousemove", spot[0], str(box.y - 60)], check=True)
    if not wait_for(lambda: not says_why(), 10):
        fail("the tooltip did not go")
    # The panel (its text is checked by the window's own tests): a window of the program's
    # opens at the click, and Escape closes it.
    shown = lambda: search_windows(["--onlyvisible", "--pid", str(p.pid)])
    before = len(shown())
    subprocess.run(["xdotool", "mousemove"] + spot + ["click", "1"], check=True)
    if not wait_for(lambda: len(shown()) > before, 10):
        fail("a click on the status line opens no panel")
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    if not wait_for(lambda: len(shown()) == before, 10):
        fail("Escape does not close the panel")


def case_tray(s, a11y):
    """With a tray, Minimize hides the window to it; a second start shows it again, and
    the program still ends cleanly from the tray."""
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                             "--heighttype", "pixel", "--height", "24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    try:
        if not wait_for(lambda: search_windows(["--class", "trayer"]), 10):
            fail("trayer did not start")
        time.sleep(0.5)  # until it owns the tray selection
        p = s.start()
        win = wait_shown(p)
        app = a11y.app(p.pid)
        button = wait_for(lambda: a11y.find(app, Atspi.Role.PUSH_BUTTON, "Minimize to Tray"), 10)
        if not button:
            fail("no Minimize to Tray button")
        Atspi.Action.do_action(button, 0)
        if not wait_for(lambda: not visible_windows(p.pid), 5):
            fail("the window was not hidden to the tray")
        time.sleep(0.3)
        if p.poll() is not None:
            fail("the program ended instead of going to the tray")
        second = s.start()
        if second.wait(timeout=10) != 0:
            fail("second start failed")
        if not wait_for(lambda: win in visible_windows(p.pid), 5):
            fail("the window did not come back from the tray")
        p.send_signal(signal.SIGTERM)
        if p.wait(timeout=5) != 0:
            fail("unclean end")
    finally:
        tray.terminate()
        tray.wait()


def case_placement(s, a11y):
    """The window keeps its size over restarts (the saved frame is restored exactly), and a
    damaged placement neither makes a giant window nor sets other properties."""
    sizes, saved = [], []
    for _ in range(3):
        p = s.start()
        win = wait_shown(p)
        time.sleep(0.5)  # a late correction would show by now
        sizes.append(client_size(win))
        extents = numbers(["-id", str(win), "_NET_FRAME_EXTENTS"])
        p.send_signal(signal.SIGTERM)
        if p.wait(timeout=5) != 0:
            fail("unclean end")
        saved.append(read_ini_section(s.options_file(), "FrmMainForm"))
    if sizes != [(430, 156)] * 3:
        fail("client sizes over three starts: %r" % sizes)
    if any(v != saved[0] for v in saved):
        fail("saved placements differ: %r" % saved)
    left, right, top, bottom = extents
    if (int(saved[0]["Width"]), int(saved[0]["Height"])) != (430 + left + right, 156 + top + bottom):
        fail("saved size is not the frame's: %r with frame %r" % (saved[0], extents))

    s.write_options("[FrmMainForm]\nLeft=-40000\nTop=5\nWidth=32767\nHeight=32767\nenabled=false\n"
                    "windowOpacity=0.05\n[Options]\nTransparency=10\n")
    p = s.start()
    win = wait_shown(p)
    time.sleep(0.5)
    w, h = client_size(win)
    x, y = client_origin(win)
    left, right, top, bottom = numbers(["-id", str(win), "_NET_FRAME_EXTENTS"])
    if x - left < 0 or y - top < 0 or x + w + right > 1280 or y + h + bottom > 800:
        fail("the window is not on its screen: %dx%d at %d,%d" % (w, h, x, y))
    opacity = numbers(["-id", str(win), "_NET_WM_WINDOW_OPACITY"])
    if not opacity or abs(opacity[0] / 0xFFFFFFFF - 229 / 255) > 0.01:
        fail("opacity is not the option's: %r" % opacity)
    app = a11y.app(p.pid)
    button = wait_for(lambda: a11y.find(app, Atspi.Role.PUSH_BUTTON, "Minimize to Tray"), 10)
    if not button or not button.get_state_set().contains(Atspi.StateType.ENABLED):
        fail("the window's controls are not enabled")
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        fail("no answer to SIGTERM")


def case_no_maximize(s, a11y):
    """The frame offers no maximize; asked to maximize anyway, the window stays as it is."""
    p = s.start()
    win = wait_shown(p)
    time.sleep(0.3)
    before = client_size(win)
    hints = numbers(["-id", str(win), "_MOTIF_WM_HINTS"])
    if len(hints) < 3 or hints[1] & 0x10 or hints[2] & 0x40 or not hints[1] & 0x08 or not hints[2] & 0x20:
        fail("window hints offer maximize or no minimize: %r" % hints)
    send_wm_state(win, True, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
    time.sleep(1.0)
    state = atoms(win, "_NET_WM_STATE")
    if client_size(win) != before or any("MAXIMIZED" in a for a in state):
        fail("the window was maximized: %r, %r" % (client_size(win), state))
    send_wm_state(win, True, "_NET_WM_STATE_FULLSCREEN")
    time.sleep(1.0)
    if client_size(win) != before:
        fail("the window went full screen: %r" % (client_size(win),))


def case_script_box(s, a11y):
    """A Script shortcut's message box opens above the topmost ink window, written on the
    window or run by quorvane-run; the window comes back to the topmost band afterwards."""
    s.write_profiles("[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B31}]\nHeaderName=mail\nProgramType=3\nScriptType=0\n"
                     "ScriptLineCount=1\nScriptLine0=MsgBox \"budget\", 0, \"Budget box\"\n")
    s.write_options("[Options]\nDelay=1500\n")
    p = s.start()
    win = wait_shown(p)
    app = a11y.app(p.pid)
    if not app:
        fail("no accessible application")
    if not wait_for(lambda: "_NET_WM_STATE_ABOVE" in atoms(win, "_NET_WM_STATE"), 5):
        fail("the window does not start topmost")

    def box_above(owner):
        boxes = named_windows(owner.pid, "Budget box")
        if not boxes:
            return None
        order = stacking()
        if boxes[0] in order and win in order and order.index(boxes[0]) > order.index(win):
            return boxes[0]
        return None

    def answer(owner_app, owner):
        ok = wait_for(lambda: a11y.find(owner_app, Atspi.Role.PUSH_BUTTON, "OK")
                      or a11y.find(owner_app, Atspi.Role.PUSH_BUTTON, "&OK"), 10)
        if not ok:
            fail("no OK button")
        Atspi.Action.do_action(ok, 0)
        if not wait_for(lambda: not named_windows(owner.pid, "Budget box"), 10):
            fail("the box did not close")

    draw(win, read_inkml(os.path.join(DATA, "ink", "mail-printed.inkml")))
    box = wait_for(lambda: box_above(p), 20)
    if not box:
        fail("the box is not above the ink window: stacking %r, ink window %d, boxes %r"
             % (stacking(), win, named_windows(p.pid, "Budget box")))
    if "_NET_WM_STATE_ABOVE" in atoms(win, "_NET_WM_STATE"):
        fail("the ink window stayed topmost while its box was open")
    answer(app, p)
    status = wait_status(a11y, app, lambda t: t.endswith((" - Ok", " - Failed", " - Not Found")))
    if status != "Command : MAIL - Ok":
        fail("status line: %r" % status)
    if not wait_for(lambda: "_NET_WM_STATE_ABOVE" in atoms(win, "_NET_WM_STATE"), 5):
        fail("the ink window did not come back to the topmost band")

    # From quorvane-run, another process: its box still opens above the topmost window.
    run = subprocess.Popen([os.path.join(BIN, "quorvane-run"), "mail"], env=s.env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    s.procs.append(run)
    if not wait_for(lambda: box_above(run), 20):
        fail("quorvane-run's box is not above the ink window: stacking %r, ink window %d, boxes %r"
             % (stacking(), win, named_windows(run.pid, "Budget box")))
    answer(a11y.app(run.pid), run)
    out, _ = run.communicate(timeout=10)
    if out.strip() != "Command : MAIL - Ok":
        fail("quorvane-run: %r" % out)


CASES = {
    "sigterm": case_sigterm,
    "second_start": case_second_start,
    "exit_question": case_exit_question_no,
    "draw_word": case_draw_word,
    "tray": case_tray,
    "text_shortcut": case_text_shortcut,
    "text_shortcut_signal": case_text_shortcut_signal,
    "add_button": case_add_button,
    "teach": case_teach,
    "status_reason": case_status_reason,
    "placement": case_placement,
    "no_maximize": case_no_maximize,
    "script_box": case_script_box,
    "app_shortcuts": case_app_shortcuts,
}


def run_on_own_buses(script, args):
    """Runs this script again under a session bus of its own, which starts an
    accessibility bus of its own. Both run without DISPLAY and with a runtime folder of
    their own: the accessibility bus is otherwise published on the display's root window
    and put in $XDG_RUNTIME_DIR/at-spi, where tests running side by side would take each
    other's. The display is passed on in QV_TEST_DISPLAY."""
    runtime = tempfile.mkdtemp(prefix="qv-e2e-bus-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ)
    env["QV_TEST_DISPLAY"] = env.pop("DISPLAY", "")
    env["XDG_RUNTIME_DIR"] = runtime
    try:
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(script)] + list(args)
                               + ["--on-own-buses"], env=env)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    if "--on-own-buses" not in sys.argv:
        return run_on_own_buses(__file__, sys.argv[1:])
    sys.argv.remove("--on-own-buses")
    os.environ["DISPLAY"] = os.environ.pop("QV_TEST_DISPLAY", "")
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print("usage: inkwindow_e2e.py %s" % "|".join(CASES), file=sys.stderr)
        return 64
    if not os.environ.get("DISPLAY"):
        fail("no test display")
    s, a11y = Session(), A11y()
    try:
        CASES[sys.argv[1]](s, a11y)
    finally:
        s.close()
        a11y.close()
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
