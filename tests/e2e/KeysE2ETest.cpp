// Keys typed into real windows and the foreground handed between them, on the private
// display of the test environment with its window manager.
#include "app/ProgramServices.h"
#include "common/TempDir.h"
#include "exec/LaunchThread.h"
#include "platform/window/FrontApplication.h"
#include "platform/window/WindowOrder.h"
#include "settings/UserDataFolder.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <QEventLoop>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

bool OnPrivateDisplay()
{
    const char *display = std::getenv("DISPLAY");
    const char *privateDisplay = std::getenv("QV_PRIVATE_DISPLAY");
    return display && privateDisplay && *display && std::string(display) == privateDisplay;
}

struct Window {
    TWindowId id = 0;
    std::string out; // what its text field holds, written by the window
};

class KeysE2ETest : public ::testing::Test {
protected:
    TempDir tmp;
    std::vector<std::unique_ptr<QProcess>> windows;
    bool layoutChanged = false;

    void SetUp() override
    {
        ASSERT_TRUE(OnPrivateDisplay())
            << "refusing to send keys: DISPLAY is not the private display that scripts/test-env.sh starts";
    }

    void TearDown() override
    {
        // A failed case must not leave modifiers held for the next one.
        QProcess::execute("xdotool", {"keyup", "Shift_L", "Control_L", "Alt_L"});
        if (layoutChanged) QProcess::execute("setxkbmap", {"-layout", "us"});
        for (auto &w : windows) {
            w->kill();
            w->waitForFinished();
        }
    }

    // Starts a window with a focused text field and waits until it is the active one;
    // with `cls`, that is its WM_CLASS class and `instance` its instance name.
    Window startWindow(const std::string &title, const std::string &cls = "", const std::string &instance = "")
    {
        Window w;
        w.out = tmp.str() + "/" + title + ".txt";
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb"); // this test program itself runs offscreen
        if (!instance.empty()) env.insert("RESOURCE_NAME", QString::fromStdString(instance));
        p->setProcessEnvironment(env);
        QStringList args{QString::fromStdString(title), QString::fromStdString(w.out)};
        if (!cls.empty()) args << QString::fromStdString(cls);
        p->start(QStringLiteral(QV_BIN_DIR "/qv-keys-target"), args);
        windows.push_back(std::move(p));
        if (WaitForFile(w.out + ".ready", 10000)) w.id = std::stoul(ReadFileText(w.out + ".ready"));
        EXPECT_NE(w.id, 0u) << title << " did not become the active window";
        return w;
    }

    // The window's text once it equals `expected`, or what it holds after a few seconds.
    static std::string textOf(const Window &w, const std::string &expected)
    {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string content = ReadFileText(w.out);
            const size_t eol = content.find('\n');
            text = eol == std::string::npos ? std::string() : content.substr(eol + 1);
            if (eol != std::string::npos && text == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }

    static int keys(const QStringList &args, std::string *err = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(QV_BIN_DIR "/quorvane-keys"), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        if (err) *err = p.readAllStandardError().toStdString();
        return p.exitCode();
    }

    void useLayout(const QString &layout)
    {
        layoutChanged = true;
        ASSERT_EQ(QProcess::execute("setxkbmap", {"-layout", layout}), 0);
        QProcess q;
        q.start("setxkbmap", {"-query"});
        q.waitForFinished();
        ASSERT_TRUE(q.readAllStandardOutput().contains(("layout:     " + layout).toUtf8()));
    }
};

// The key codes that the X server holds down now.
std::vector<int> KeysDownOnTheServer()
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return {-1};
    char keys[32];
    XQueryKeymap(dpy, keys);
    XCloseDisplay(dpy);
    std::vector<int> down;
    for (int kc = 0; kc < 256; ++kc)
        if (keys[kc / 8] & (1 << (kc % 8))) down.push_back(kc);
    return down;
}

bool KeyDownOnTheServer(KeySym sym)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const KeyCode kc = XKeysymToKeycode(dpy, sym);
    char keys[32];
    XQueryKeymap(dpy, keys);
    XCloseDisplay(dpy);
    return kc && (keys[kc / 8] & (1 << (kc % 8)));
}

bool NumLockOn()
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XkbStateRec st{};
    XkbGetState(dpy, XkbUseCoreKbd, &st);
    const bool on = (st.locked_mods & XkbKeysymToModifiers(dpy, XK_Num_Lock)) != 0;
    XCloseDisplay(dpy);
    return on;
}

// Capitals, punctuation, braces, operators typed through braces, Enter, moving back and
// deleting, and characters that no US key makes.
const QString kSentence = QString::fromUtf8(
    "The Quick, brown fox: {{}jumps{}} over 2 {(}lazy{)} dogs{+}cats? Yes! "
    "@#$&*_=[]<>|\\/'\"`{~}{^}{%} zebra yak{ENTER}Caf\xc3\xa9 d\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac{LEFT 5}{BS}");
const std::string kTyped = "The Quick, brown fox: {jumps} over 2 (lazy) dogs+cats? Yes! "
                           "@#$&*_=[]<>|\\/'\"`~^% zebra yak\nCaf\xc3\xa9 d\xc3\xa9j vu \xe2\x82\xac Caps \xc3\xa9!";
// A second sequence, typed with Caps Lock on.
const QString kCapsLockOn = QString::fromUtf8("{END}{CAPSLOCK} Caps \xc3\xa9!{CAPSLOCK}");

TEST_F(KeysE2ETest, TypesASentenceExactly)
{
    const Window w = startWindow("qv-keys-us");
    std::string err;
    EXPECT_EQ(keys({kSentence, kCapsLockOn}, &err), 0) << err;
    EXPECT_EQ(textOf(w, kTyped), kTyped);
}

TEST_F(KeysE2ETest, TypesTheSameSentenceOnAGermanLayout)
{
    useLayout("de");
    const Window w = startWindow("qv-keys-de");
    std::string err;
    EXPECT_EQ(keys({kSentence, kCapsLockOn}, &err), 0) << err;
    EXPECT_EQ(textOf(w, kTyped), kTyped);
}

TEST_F(KeysE2ETest, NumLockSwitchesTheLockState)
{
    const bool before = NumLockOn();
    EXPECT_EQ(keys({"{NUMLOCK}"}), 0);
    EXPECT_NE(NumLockOn(), before);
    EXPECT_EQ(keys({"{NUMLOCK 2}"}), 0); // once, whatever the count
    EXPECT_EQ(NumLockOn(), before);
}

// A modifier still held on the keyboard (say, from the key binding that started the
// sender) is waited for, then let go, so that it does not change what is typed.
TEST_F(KeysE2ETest, ModifierHeldOnTheKeyboardIsLetGoBeforeTyping)
{
    const Window w = startWindow("qv-keys-held");
    ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "Shift_L"}), 0);
    EXPECT_EQ(keys({"abc{ENTER}+(xy"}), 0);
    EXPECT_EQ(keys({"z"}), 0); // Shift from the open group above did not stay down
    EXPECT_EQ(textOf(w, "abc\nXYz"), "abc\nXYz");
}

TEST_F(KeysE2ETest, WindowOrderHandsTheForegroundToTheNeighbour)
{
    const Window c = startWindow("qv-order-c");
    const Window b = startWindow("qv-order-b");
    const Window own = startWindow("qv-order-own");
    ASSERT_EQ(ActiveWindow(), own.id);

    // C, B, own from bottom to top: the window directly below ours
    EXPECT_EQ(ActivateNextWindow({own.id}), b.id);
    EXPECT_EQ(ActiveWindow(), b.id);

    // a minimized window is passed over
    ASSERT_TRUE(ForceForegroundWindow(own.id));
    ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", "--sync", QString::number(b.id)}), 0);
    EXPECT_EQ(ActivateNextWindow({own.id}), c.id);
    EXPECT_EQ(ActiveWindow(), c.id);

    // B restored on top puts ours at the bottom: upwards the next one is C
    ASSERT_TRUE(ForceForegroundWindow(b.id));
    EXPECT_EQ(ActivatePreviousWindow({own.id}), c.id);
    EXPECT_EQ(ActiveWindow(), c.id);
}

TEST_F(KeysE2ETest, TheApplicationInFrontIsTheActiveWindowsOrTheOneBelowOurOwn)
{
    const Window below = startWindow("qv-front-below", "QvNotes", "qv-notes-main");
    const Window own = startWindow("qv-front-own", "QvOwn", "qvown");
    ASSERT_EQ(ActiveWindow(), own.id);
    using Names = std::vector<std::string>;
    // The active window's class and instance (an instance like the class adds nothing).
    EXPECT_EQ(X11FrontApplication(below.id), Names{"QvOwn"});
    // Our own window active: the window the keys would be handed to, left inactive.
    EXPECT_EQ(X11FrontApplication(own.id), (Names{"QvNotes", "qv-notes-main"}));
    EXPECT_EQ(ActiveWindow(), own.id);

    std::vector<Names> open;
    for (const TApplicationWindow &app : X11OpenApplications())
        if (app.Title.rfind("qv-front-", 0) == 0) open.push_back(app.Names);
    EXPECT_EQ(open, (std::vector<Names>{{"QvNotes", "qv-notes-main"}, {"QvOwn"}}));
}

TEST_F(KeysE2ETest, ScriptActivatesWindowsByTitleAndTypesIntoThem)
{
    const Window alpha = startWindow("qv-activate-alpha");
    const Window beta = startWindow("qv-activate-beta");
    ASSERT_EQ(ActiveWindow(), beta.id);

    // A Script shortcut run by the program's own script runner: a title's beginning in
    // other letter case, then its end; a title no window has changes nothing.
    const auto script = TShortcut::CreateNew("Set sh = CreateObject(\"WScript.Shell\")\n"
                                             "If sh.AppActivate(\"QV-ACTIVATE-AL\") Then sh.SendKeys \"one\"\n"
                                             "If sh.AppActivate(\"no such window\") Then sh.SendKeys \"wrong\"\n"
                                             "If sh.AppActivate(\"ate-beta\") Then sh.SendKeys \"two\"",
                                             TProgramType::ptScript, "");
    TProgramServices services;
    EXPECT_TRUE(services.Launch().Scripts->RunScript(*script));
    EXPECT_EQ(textOf(alpha, "one"), "one");
    EXPECT_EQ(textOf(beta, "two"), "two");
    EXPECT_EQ(ActiveWindow(), beta.id);
}

// The window that started a launch thread, played by a real window of the display.
class InkWindow : public IInkWindow {
public:
    explicit InkWindow(TWindowId id) : FId(id) {}
    void RunAppOperation(const std::string &) override {}
    bool IsForegroundWindow() override { return ActiveWindow() == FId; }
    void ActivateNextWindow() override { ::ActivateNextWindow({FId}); }

private:
    TWindowId FId;
};

TEST_F(KeysE2ETest, TextShortcutTypesItsLinesIntoTheWindowBelow)
{
    const Window target = startWindow("qv-text-target");
    const Window ink = startWindow("qv-text-ink");
    auto list = std::make_shared<TShortcutList>();
    auto profile = TShortcut::CreateNew("Dear {{}Ann{}},\nsee you at 9 tomorrow{LEFT 8}{BS}", TProgramType::ptText, "");
    profile->HeaderName = "Greet";
    list->Add(std::move(profile));

    TProgramServices services;
    InkWindow inkWindow(ink.id);
    std::string status;
    QEventLoop loop;
    auto *thread = new TLaunchThread("greet", {list}, services.Launch());
    thread->InkWindow = &inkWindow;
    thread->OnTerminate = [&](TLaunchThread &done) {
        status = CommandResultText(done);
        loop.quit();
    };
    thread->start();
    loop.exec();

    EXPECT_EQ(status, "Command : GREET - Ok");
    const std::string expected = "Dear {Ann},\nsee you at 9tomorrow";
    EXPECT_EQ(textOf(target, expected), expected);
    EXPECT_FALSE(std::filesystem::exists(ink.out)) << "keys went into the ink window";
}

// A word of the user's shortcut file typed by quorvane-run into the active window.
TEST_F(KeysE2ETest, TextShortcutRunThroughQuorvaneRunTypesItsLines)
{
    ScopedEnv env;
    env.set("HOME", tmp.str() + "/home");
    env.set("XDG_CONFIG_HOME", tmp.str() + "/home/.config");
    TShortcutList shortcuts;
    auto profile = TShortcut::CreateNew("first line\nsecond {{}line{}}\n+third", TProgramType::ptText, "");
    profile->HeaderName = "sig";
    shortcuts.Add(std::move(profile));
    ASSERT_TRUE(shortcuts.SaveToFile(ProfilesFilePath()));

    const Window w = startWindow("qv-run-target");
    QProcess run;
    run.start(QStringLiteral(QV_BIN_DIR "/quorvane-run"), {"sig"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.readAllStandardOutput().toStdString(), "Command : SIG - Ok\n");
    EXPECT_EQ(run.exitCode(), 0);
    const std::string expected = "first line\nsecond {line}\nThird";
    EXPECT_EQ(textOf(w, expected), expected);
}

// Ending the sender while it types: SIGTERM, SIGINT and SIGHUP stop the sequence, and the
// modifier it held is let go on the X server before the process ends.
TEST_F(KeysE2ETest, EndSignalsLetGoOfTheKeysBeingTyped)
{
    ScopedEnv env;
    env.set("HOME", tmp.str() + "/home");
    env.set("XDG_CONFIG_HOME", tmp.str() + "/home/.config");
    // Characters of no US key go through spare key codes, which takes a while each: a
    // Text shortcut that types for many seconds with Control held.
    QString greek;
    for (int round = 0; round < 20; ++round)
        for (char16_t c = u'\u03b1'; c <= u'\u03c9'; ++c) greek += QChar(c);
    TShortcutList shortcuts;
    auto profile = TShortcut::CreateNew("^(" + greek.toStdString() + ")", TProgramType::ptText, "");
    profile->HeaderName = "long";
    shortcuts.Add(std::move(profile));
    ASSERT_TRUE(shortcuts.SaveToFile(ProfilesFilePath()));

    const Window w = startWindow("qv-keys-signals");
    struct Case {
        QString program;
        QStringList args;
        KeySym held;
    };
    const Case cases[] = {
        {"quorvane-keys", {"--wait", "+({a 65535}{a 65535})"}, XK_Shift_L},
        {"quorvane-run", {"long"}, XK_Control_L},
    };
    for (const Case &c : cases) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            const std::string what = c.program.toStdString() + " " + strsignal(sig);
            ASSERT_EQ(KeysDownOnTheServer(), std::vector<int>{}) << what;
            QProcess p;
            p.start(QStringLiteral(QV_BIN_DIR "/") + c.program, c.args);
            ASSERT_TRUE(p.waitForStarted());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (!KeyDownOnTheServer(c.held) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(KeyDownOnTheServer(c.held)) << what << ": the modifier never went down";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_EQ(p.state(), QProcess::Running) << what << ": ended before the signal";
            ::kill(static_cast<pid_t>(p.processId()), sig);
            ASSERT_TRUE(p.waitForFinished(10000)) << what;
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << what << ": not ended by the signal";
            EXPECT_EQ(KeysDownOnTheServer(), std::vector<int>{}) << what;
        }
    }
    (void)w;
}

} // namespace
