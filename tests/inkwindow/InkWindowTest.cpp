#include "inkwindow/InkWindow.h"
#include "inkwindow/InkPad.h"
#include "inkwindow/WindowPlacement.h"

#include "common/Doubles.h"
#include "common/EventLoop.h"
#include "common/ModalScript.h"
#include "common/TempDir.h"
#include "common/TraceRecorder.h"
#include "editor/ShortcutDialog.h"
#include "editor/ShortcutEditor.h"
#include "exec/KeySequence.h"
#include "exec/ModalHost.h"
#include "ink/TInkRecognizers.h"
#include "platform/shell/IShell.h"
#include "script/ScriptMessages.h"
#include "settings/OptionsDialog.h"
#include "settings/UserDataFolder.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// Ink whose recognition answers queued texts and counts what the window asked.
class FakeInk : public IInkPad {
public:
    int Recognizers = 1;
    std::deque<std::string> Texts;
    bool Collecting = false;
    bool FailRead = false; // an engine failure, as the ink pad reports it
    int Reads = 0, Deletes = 0;
    TRecognitionMode LastMode = TRecognitionMode::Commands;
    std::vector<std::string> Applications; // the last application words handed over
    int ApplicationCalls = 0;
    std::vector<std::string> Alternatives;     // the next readings of every text read
    std::vector<std::string> Kept;             // words the last ink was kept as
    std::vector<std::string> Front;            // the application in front, as last handed over
    std::vector<std::string> FrontAtRecognize; // ... when the last recognition ran

    int RecognizerCount() override { return Recognizers; }
    std::string RecognizeStrokes(TRecognitionMode mode) override
    {
        ++Reads;
        LastMode = mode;
        FrontAtRecognize = Front;
        if (FailRead) return std::string();
        if (Texts.empty()) return std::string();
        std::string t = Texts.front();
        Texts.pop_front();
        return t;
    }
    bool CollectingInk() override { return Collecting; }
    void DeleteStrokes() override { ++Deletes; }
    std::vector<std::string> LastAlternatives() override { return Alternatives; }
    bool KeepLastInk(const std::string &word) override
    {
        Kept.push_back(word);
        return true;
    }
    void SetApplicationWords(std::vector<std::string> words) override
    {
        Applications = std::move(words);
        ++ApplicationCalls;
    }
    void SetFrontApplication(const std::vector<std::string> &front) override { Front = front; }
};

// Every window gets a user of its own: options, placement and shortcuts in a
// temporary folder.
struct Fixture {
    TempDir Home;
    ScopedEnv Env;
    TShellDouble Shell; // starts only the programs a test lists
    TKeySenderDouble Keys;
    TErrorSoundDouble Sound;
    FakeInk *Ink = nullptr;               // owned by the window
    std::vector<QWidget *> UpdateParents; // where the update dialog was asked to show
    std::unique_ptr<TInkWindow> Form;

    // `before` runs when the user's folder is set up, before the window is made.
    explicit Fixture(bool withInk = true, const std::string &optionsIni = std::string(), bool watch = false,
                     const std::function<void(Fixture &, TInkWindowServices &)> &before = nullptr)
    {
        Shell.Answer = kStartFileNotFound;
        Env.set("HOME", Home.str());
        Env.set("XDG_CONFIG_HOME", Home.str() + "/.config");
        Env.set("XDG_DATA_HOME", Home.str() + "/.local/share");
        Env.set("XDG_DATA_DIRS", Home.str() + "/system");
        if (!optionsIni.empty()) Home.write(".config/Quorvane/Options.ini", optionsIni);
        TInkWindowServices s;
        s.Launch.Shell = &Shell;
        s.Launch.Keys = &Keys;
        s.Shell = &Shell;
        s.Sound = &Sound;
        s.WatchProfiles = watch;
        s.CheckForUpdates = [this](QWidget *parent) { UpdateParents.push_back(parent); };
        if (withInk)
            s.CreateInk = [this](QWidget *) {
                auto ink = std::make_unique<FakeInk>();
                Ink = ink.get();
                return ink;
            };
        if (before) before(*this, s);
        Form = std::make_unique<TInkWindow>(s);
        if (optionsIni.empty()) {
            TOptions o = Form->Options();
            o.Delay = 100;
            Form->UseOptions(o);
        }
    }
    void set(const std::function<void(TOptions &)> &change)
    {
        TOptions o = Form->Options();
        change(o);
        Form->UseOptions(o);
    }
    std::string status() const { return Form->StatusText().toStdString(); }
    bool waitStatus(const std::string &want)
    {
        return WaitUntil([&] { return status() == want; });
    }
    void stroke(int x)
    {
        QTest::mousePress(Form->writingArea, Qt::LeftButton, {}, QPoint(x, 30));
        QTest::mouseRelease(Form->writingArea, Qt::LeftButton, {}, QPoint(x + 5, 40));
    }
};

} // namespace

TEST(InkWindow, StartsReadyWithItsControls)
{
    Fixture f;
    EXPECT_EQ(f.status(), "Ready : Ink Your Command");
    EXPECT_EQ(f.Form->windowTitle(), "Quorvane Deza");
    EXPECT_EQ(f.Form->size(), QSize(430, 156));
    EXPECT_FALSE(f.Form->TipMode());
    EXPECT_EQ(f.Form->textModeButton->toolTip(), "Enable Tablet PC Input Panel mode");
    EXPECT_EQ(f.Form->minimizeButton->toolTip(), "Minimize to Tray");
    EXPECT_EQ(f.Form->helpButton->toolTip(), "Open Help file");
    EXPECT_EQ(f.Form->addButton->y(), 2);
    EXPECT_EQ(f.Form->addButton->toolTip(), "Add a new Command");
    EXPECT_EQ(f.Form->editorButton->y(), 47);
    EXPECT_EQ(f.Form->editorButton->toolTip(), "Open Commands");
    EXPECT_EQ(f.Form->optionsButton->y(), 24);
    EXPECT_EQ(f.Form->optionsButton->toolTip(), "Show Options");
    EXPECT_EQ(f.Form->textModeButton->y(), 67);
    EXPECT_EQ(f.Form->helpButton->y(), 111);
    EXPECT_TRUE(f.Form->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(f.Form->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(f.Form->trayMenu->defaultAction(), f.Form->showAction);
    EXPECT_EQ(f.Form->showAction->text(), "Show Quorvane");
    std::vector<std::string> menu;
    for (QAction *a : f.Form->trayMenu->actions()) menu.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(menu, (std::vector<std::string>{"Show Quorvane", "Show in Desktop Center", "-", "Add a new Shortcut",
                                              "Edit Shortcut Commands", "Teach the Pen Your Hand...", "-", "Options",
                                              "-", "Check for Update", "About", "-", "Exit"}));
    EXPECT_EQ(f.Form->GradientHue(), 37);
}

TEST(InkWindow, QuickStrokesAreRecognizedOnceAfterTheLastPenUp)
{
    Fixture f;
    f.Ink->Texts = {"mail"};
    f.Shell.Answers = {{"outlook", kStartStarted}};
    for (int i = 0; i < 3; ++i) {
        f.stroke(20 + 30 * i);
        QTest::qWait(40); // shorter than the delay
        EXPECT_EQ(f.Ink->Reads, 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return f.Ink->Reads > 0; }));
    EXPECT_TRUE(f.waitStatus("Command : MAIL - Ok"));
    QTest::qWait(250);
    EXPECT_EQ(f.Ink->Reads, 1);
    EXPECT_EQ(f.Ink->Deletes, 1);
    EXPECT_EQ(f.Ink->LastMode, TRecognitionMode::Commands);
    EXPECT_FALSE(f.Form->penRestTimer->isActive());

    // A pen-down stops the count; nothing is recognized while the pen is down.
    QTest::mousePress(f.Form->writingArea, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(250);
    EXPECT_EQ(f.Ink->Reads, 1);
    QTest::mouseRelease(f.Form->writingArea, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_TRUE(WaitUntil([&] { return f.Ink->Reads == 2; }));
}

TEST(InkWindow, RecognitionStepsAndTheirFailures)
{
    Fixture f;
    // A tap read as "." starts nothing, keeps the status line and clears the ink.
    f.Ink->Texts = {" . "};
    f.Form->RecognizeInk();
    EXPECT_EQ(f.status(), "Ready : Ink Your Command");
    EXPECT_EQ(f.Ink->Deletes, 1);

    // Ink read as no word (a scribble, or a failing read) says so; the ink is cleared.
    f.Ink->FailRead = true;
    f.Form->RecognizeInk();
    EXPECT_EQ(f.status(), "Ink : Not read as a word");
    EXPECT_EQ(f.Ink->Deletes, 2);
    f.Ink->FailRead = false;
    f.Ink->Texts = {"  "};
    f.Form->statusBar->showMessage("Command : mail - Ok");
    f.Form->RecognizeInk();
    EXPECT_EQ(f.status(), "Ink : Not read as a word");
    EXPECT_EQ(f.Ink->Deletes, 3);

    // The pen is down again: the ink is kept for the next recognition.
    f.Ink->Collecting = true;
    f.Ink->Texts = {"zzqx"};
    f.Form->RecognizeInk();
    EXPECT_EQ(f.status(), "Command : zzqx");
    EXPECT_EQ(f.Ink->Deletes, 3);
    EXPECT_TRUE(f.waitStatus("Command : zzqx - Not Found"));
    f.Ink->Collecting = false;

    // No recognizer: the error text each time, the ink stays.
    f.Ink->Recognizers = 0;
    f.Form->RecognizeInk();
    EXPECT_EQ(f.status(), "Error : No handwriting recognizers installed");
    EXPECT_EQ(f.Ink->Deletes, 3);
    EXPECT_EQ(f.Ink->Reads, 4);
}

TEST(InkWindow, WithoutInkEveryRecognitionSaysSo)
{
    Fixture f(false);
    f.Form->RecognizeInk();
    EXPECT_EQ(f.status(), "Error : No handwriting recognizers installed");
}

TEST(InkWindow, CommandResultTextsAndErrorSound)
{
    Fixture f;
    f.Shell.Answers = {{"outlook", kStartStarted}};
    const std::string wave = f.Home.write("beep.wav", "RIFF");
    struct Case {
        std::string word;
        bool playSound;
        std::string status;
        bool sound;
    };
    const Case cases[] = {
        {" mail ", true, "Command : MAIL - Ok", false},
        {"Zz Qx", true, "Command : Zz Qx - Not Found", true},
        {"Zz Qx", false, "Command : Zz Qx - Not Found", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        f.set([&](TOptions &o) {
            o.PlaySound = c.playSound;
            o.ErrorWaveFile = wave;
        });
        f.Sound.Played.clear();
        f.Ink->Texts = {c.word};
        f.Form->RecognizeInk();
        EXPECT_TRUE(f.waitStatus(c.status)) << f.status();
        EXPECT_EQ(f.Sound.Played, c.sound ? std::vector<std::string>{wave} : std::vector<std::string>{});
    }

    // A word found whose action fails: " - Failed" with the word as recognized, and the
    // reason goes to the debug viewer.
    TraceRecorder traces;
    TLaunchThread failed("note ", {}, TLaunchServices());
    failed.ResultCode = 2;
    failed.FailureReason = "notepad: file not found";
    f.set([](TOptions &o) { o.PlaySound = true; });
    f.Sound.Played.clear();
    f.Form->ShowCommandResult(failed, false);
    EXPECT_EQ(f.status(), "Command : note  - Failed");
    EXPECT_EQ(f.Sound.Played.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return !traces.StartingWith("Command : note  - Failed - ").empty(); }));
    const auto traced = traces.StartingWith("Command : note  - Failed - ");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("notepad: file not found"), std::string::npos) << traced[0];
}

TEST(InkWindow, DirectlyExecuteOffOffersNothingToTheDesktop)
{
    Fixture f;
    f.Shell.Answers = {{"someprog", kStartStarted}};
    f.set([](TOptions &o) { o.DirectlyExecute = false; });
    f.Ink->Texts = {"someprog"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : someprog - Not Found")) << f.status();
    EXPECT_TRUE(f.Shell.Calls.empty());
    EXPECT_TRUE(f.Shell.Words.empty());

    f.set([](TOptions &o) { o.DirectlyExecute = true; });
    f.Ink->Texts = {"someprog"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : SOMEPROG - Ok")) << f.status();
}

TEST(InkWindow, InputPanelModeTypesTheWordAsText)
{
    Fixture f;
    f.Form->textModeButton->click();
    EXPECT_TRUE(f.Form->TipMode());
    EXPECT_TRUE(f.Form->textModeButton->isChecked());
    EXPECT_EQ(f.Form->textModeButton->toolTip(), "Cancel Tablet PC Input Panel mode");

    f.Ink->Texts = {"mail+(1)"};
    f.Form->RecognizeInk();
    EXPECT_EQ(f.Ink->LastMode, TRecognitionMode::Text);
    EXPECT_TRUE(f.waitStatus("Command : mail+(1) - Ok")) << f.status();
    ASSERT_EQ(f.Keys.Sent.size(), 1u);
    EXPECT_EQ(f.Keys.Sent[0], "mail{+}{(}1{)} ");
    EXPECT_TRUE(f.Shell.Calls.empty()); // not run as a command
    EXPECT_TRUE(f.Shell.Words.empty());
    EXPECT_FALSE(f.Form->TipMode()); // reset after the word

    f.set([](TOptions &o) { o.ResetTwipAfterCommand = false; });
    f.Form->onTextModeClicked();
    f.Ink->Texts = {"word"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : word - Ok"));
    EXPECT_TRUE(f.Form->TipMode());
    f.Form->onTextModeClicked();
    EXPECT_FALSE(f.Form->TipMode());
    EXPECT_EQ(f.Form->textModeButton->toolTip(), "Enable Tablet PC Input Panel mode");
}

TEST(InkWindow, AppOperationsMatchIgnoringCaseAndBlanks)
{
    const std::pair<std::string, bool> cases[] = {
        {"Internal:Quorvane_Exit", true},   {"  internal:quorvane_exit \t", true},
        {"INTERNAL:QUORVANE_EXIT", true},   {"Internal:Quorvane_Exits", false},
        {"Internal:Quorvane_ Exit", false}, {"Internal:Quorvane_Add_Last_Failed Shortcut", false},
    };
    for (const auto &[op, closes] : cases) {
        Fixture f;
        f.set([](TOptions &o) { o.ConfirmOnExit = false; });
        QSignalSpy closed(f.Form.get(), &TInkWindow::Closed);
        f.Form->show();
        f.Form->RunAppOperation(op);
        EXPECT_EQ(closed.count(), closes ? 1 : 0) << op;
        EXPECT_EQ(f.Form->isVisible(), !closes) << op;
    }
}

TEST(InkWindow, SessionEndClosesWithoutTheQuestion)
{
    Fixture f;
    f.set([](TOptions &o) { o.ConfirmOnExit = true; });
    f.Form->show();
    // Should a question appear, answer it so the test fails instead of hanging.
    bool asked = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            asked = true;
            m->close();
        }
    });
    guard.start(50);
    QSignalSpy closed(f.Form.get(), &TInkWindow::Closed);
    f.Form->EndSession();
    EXPECT_FALSE(asked);
    EXPECT_EQ(closed.count(), 1);
}

TEST(InkWindow, CloseButtonMinimizesWhenTheOptionSaysSo)
{
    Fixture f;
    f.set([](TOptions &o) {
        o.MinimizeToTray = true;
        o.ConfirmOnExit = false;
    });
    f.Form->show();
    QSignalSpy closed(f.Form.get(), &TInkWindow::Closed);
    // A close the program did not ask for, as the title bar's button gives it.
    EXPECT_FALSE(f.Form->close());
    EXPECT_EQ(closed.count(), 0);
    // No tray here: minimized normally, never hidden out of reach.
    EXPECT_TRUE(f.Form->isVisible());

    f.set([](TOptions &o) { o.MinimizeToTray = false; });
    f.Form->showNormal();
    EXPECT_TRUE(f.Form->close());
    EXPECT_EQ(closed.count(), 1);
}

TEST(InkWindow, WithoutATrayCloseMinimizesAndTheWindowsOwnMenuExits)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test display has no tray";
    Fixture f;
    f.set([](TOptions &o) {
        o.MinimizeToTray = true;
        o.ConfirmOnExit = true;
    });
    f.Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form.get()));
    QSignalSpy closed(f.Form.get(), &TInkWindow::Closed);
    EXPECT_FALSE(f.Form->close());
    EXPECT_TRUE(f.Form->isMinimized()) << "on the task bar, not hidden";
    f.Form->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form.get()));

    // A right click on the window (here on its writing area, where it is no pen stroke)
    // opens its menu, whose Exit asks the exit question and closes.
    QTest::mouseClick(f.Form->writingArea, Qt::RightButton, {}, QPoint(40, 30));
    EXPECT_FALSE(f.Form->penRestTimer->isActive());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(40, 30),
                                f.Form->writingArea->mapToGlobal(QPoint(40, 30)));
    QApplication::sendEvent(f.Form->writingArea, &menuEvent);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activePopupWidget() == f.Form->trayMenu; }));
    ModalScript script;
    std::string question;
    script.Box(QMessageBox::Yes, &question);
    QTest::mouseClick(f.Form->trayMenu, Qt::LeftButton, {},
                      f.Form->trayMenu->actionGeometry(f.Form->exitAction).center());
    EXPECT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(question, "Do you want to close Quorvane Deza?");
}

TEST(InkWindow, ATrayIconsClickOrDoubleClickShowsTheWindow)
{
    Fixture f;
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        f.Form->hide();
        emit f.Form->trayIcon->activated(reason);
        EXPECT_TRUE(f.Form->isVisible()) << reason;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu is the right click's";
    }
}

TEST(InkWindow, OptionsComeFromTheSettingsFile)
{
    {
        Fixture f(true, "[Options]\nDelay=250\nTransparency=50\nStayOnTop=0\nGradientNumber=4\n");
        EXPECT_EQ(f.Form->penRestTimer->interval(), 250);
        EXPECT_NEAR(f.Form->windowOpacity(), 127 / 255.0, 0.01);
        EXPECT_FALSE(f.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(f.Form->GradientHue(), 123);
    }
    {
        Fixture f(true, "[Options]\nEnableGradient=0\nTransparency=0\n");
        EXPECT_EQ(f.Form->GradientHue(), -1);
        EXPECT_EQ(f.Form->penRestTimer->interval(), 1000);
        EXPECT_NEAR(f.Form->windowOpacity(), 1.0, 0.01);
        EXPECT_TRUE(f.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Switched on again: the gradient comes back with the chosen hue.
        f.Home.write(".config/Quorvane/Options.ini", "[Options]\nEnableGradient=1\nGradientNumber=-1\n");
        f.Form->ReloadOptions();
        EXPECT_EQ(f.Form->GradientHue(), 80);
    }
}

TEST(InkWindow, OptionsDialogIsRunOutOfTheTopmostBandAndItsResultApplied)
{
    Fixture f(true, "[Options]\nDelay=1500\nTransparency=10\nStayOnTop=1\n");
    ASSERT_EQ(f.Form->penRestTimer->interval(), 1500);
    TOptions own = f.Form->Options();
    own.Delay = 1800; // the window's own options fill the dialog
    f.Form->UseOptions(own);

    ModalScript script;
    bool topmostMeanwhile = true;
    std::string shownDelay;
    script.Then<TOptionsDialog>([&](TOptionsDialog &d) {
        topmostMeanwhile = f.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        shownDelay = d.delayEdit->text().toStdString();
        f.Form->RunAppOperation("Internal:Quorvane_Options"); // while open: no second dialog
        d.delayEdit->setText(QStringLiteral("2000"));
        d.transparencyEdit->setText(QStringLiteral("50"));
        d.saveButton->click();
    });
    f.Form->optionsButton->click();
    ASSERT_TRUE(script.Done());
    EXPECT_FALSE(topmostMeanwhile);
    EXPECT_EQ(shownDelay, "1800");
    EXPECT_TRUE(f.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(f.Form->penRestTimer->interval(), 2000);
    EXPECT_NEAR(f.Form->windowOpacity(), 127 / 255.0, 0.01);
    TOptions saved;
    LoadOptions(saved);
    EXPECT_EQ(saved.Delay, 2000);
    EXPECT_EQ(saved.Transparency, 50);

    // Cancel writes nothing, and the window still reloads what the file holds, through the
    // menu item and the application operation alike.
    f.Home.write(".config/Quorvane/Options.ini", "[Options]\nDelay=3000\nTransparency=90\nStayOnTop=0\n");
    script.Then<TOptionsDialog>([](TOptionsDialog &d) {
        d.delayEdit->setText(QStringLiteral("4000"));
        d.cancelButton->click();
    });
    f.Form->optionsAction->trigger();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(f.Form->penRestTimer->interval(), 3000);
    EXPECT_NEAR(f.Form->windowOpacity(), 25 / 255.0, 0.01);
    EXPECT_FALSE(f.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(ReadFileText(OptionsFilePath()), "[Options]\nDelay=3000\nTransparency=90\nStayOnTop=0\n");

    script.Then<TOptionsDialog>([](TOptionsDialog &d) { d.cancelButton->click(); });
    f.Form->RunAppOperation(" internal:quorvane_OPTIONS ");
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty());
}

TEST(InkWindow, AddButtonPutsTheShortcutInTheListAndTheFileAtOnce)
{
    TraceRecorder traces;
    Fixture f;
    f.Shell.Answers = {{"qv-mailer", kStartStarted}};
    ModalScript script;
    bool topmostMeanwhile = true;
    script.Then<TShortcutDialog>([&](TShortcutDialog &d) {
        topmostMeanwhile = f.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        d.wordEdit->setText(QStringLiteral("post"));
        d.programEdit->setText(QStringLiteral("qv-mailer"));
        d.okButton->click();
    });
    f.Form->addButton->click();
    ASSERT_TRUE(script.Done());
    EXPECT_FALSE(topmostMeanwhile);
    EXPECT_TRUE(f.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_EQ(f.Form->Profiles()->Count(), 1);
    TShortcutList saved;
    saved.LoadFromFile(ProfilesFilePath());
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.Items(0)->HeaderName, "post");
    EXPECT_EQ(saved.Items(0)->ProgramName, "qv-mailer");
    EXPECT_TRUE(traces.Has("Profile Add - Current Count 1"));
    // The new word runs at once.
    f.Ink->Texts = {"post"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : POST - Ok")) << f.status();
    EXPECT_EQ(f.Shell.Targets().back(), "qv-mailer");

    // Cancelled: list and file unchanged.
    const std::string before = ReadFileText(ProfilesFilePath());
    script.Then<TShortcutDialog>([](TShortcutDialog &d) {
        d.wordEdit->setText(QStringLiteral("other"));
        d.cancelButton->click();
    });
    f.Form->addButton->click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(f.Form->Profiles()->Count(), 1);
    EXPECT_EQ(ReadFileText(ProfilesFilePath()), before);
    EXPECT_TRUE(traces.Has("Profile Add - Cancelled - Count = 1"));
    EXPECT_TRUE(script.Unexpected.empty());
}

TEST(InkWindow, EditorAndHiddenEditorAddFromButtonsMenuAndOperations)
{
    Fixture f;
    ModalScript script;
    auto addThrough = [&](const char *word) {
        script.Then<TShortcutDialog>([word](TShortcutDialog &d) {
            d.wordEdit->setText(QString::fromLatin1(word));
            d.programEdit->setText(QStringLiteral("gedit"));
            d.okButton->click();
        });
    };
    // The editor, shown: a shortcut added there is in the window's list once it closes.
    script.Then<TShortcutEditor>([&](TShortcutEditor &e) {
        addThrough("one");
        e.addShortcutAction->trigger();
        e.close();
    });
    f.Form->editorButton->click();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(f.Form->Profiles()->Count(), 1);

    // The menu item and the operation: a hidden editor whose Add dialog is all the user sees.
    addThrough("two");
    f.Form->addShortcutAction->trigger();
    addThrough("three");
    f.Form->RunAppOperation("internal:quorvane_new_command");
    ASSERT_TRUE(script.Done());
    TShortcutList saved;
    saved.LoadFromFile(ProfilesFilePath());
    EXPECT_EQ(saved.Count(), 3);

    // "Edit Shortcut Commands" and the Editor operation show the editor.
    script.Then<TShortcutEditor>([](TShortcutEditor &e) {
        EXPECT_EQ(e.StatusText(), "Programs - 3 Text -0 Script - 0");
        e.close();
    });
    f.Form->editShortcutsAction->trigger();
    script.Then<TShortcutEditor>([](TShortcutEditor &e) { e.close(); });
    f.Form->RunAppOperation(" Internal:Quorvane_Editor ");
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(f.Form->Profiles()->Count(), 3);
    EXPECT_TRUE(script.Unexpected.empty());
}

TEST(InkWindow, CheckForUpdateRunsTheHiddenEditorsCommand)
{
    Fixture f;
    f.Form->checkUpdateAction->trigger();
    f.Form->RunAppOperation(" internal:QUORVANE_update");
    // Over the ink window itself: the editor that runs the command is never shown.
    EXPECT_EQ(f.UpdateParents, (std::vector<QWidget *>{f.Form.get(), f.Form.get()}));
    f.Form->RunAppOperation("Internal:Quorvane_Updates");
    EXPECT_EQ(f.UpdateParents.size(), 2u);
}

TEST(InkWindow, PlacementIsSavedOnCloseAndItsPositionDoesNotSurvive)
{
    Fixture f(true, "[FrmMainForm]\nLeft=3000\nTop=-500\nWidth=500\nHeight=200\n[Options]\nConfirmOnExit=0\n");
    EXPECT_EQ(f.Form->size(), QSize(500, 200)); // restored size
    f.Form->show();
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(f.Form->frameGeometry())) << "centred on the screen, not at the stored place";
    f.Form->move(40, 30);
    f.Form->onExitChosen();
    const std::string ini = ReadFileText(OptionsFilePath());
    EXPECT_NE(ini.find("[FrmMainForm]\nLeft=40\nTop=30\nWidth=500\nHeight=200\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ConfirmOnExit=0"), std::string::npos); // the other section untouched
}

TEST(InkWindow, UsersShortcutsComeFirstAndAreReloadedWhenTheFileChanges)
{
    Fixture f(true, std::string(), true);
    f.Shell.Answers = {{"outlook", kStartStarted}, {"mymailer", kStartStarted}};
    TOptions o = f.Form->Options();
    o.Delay = 100;
    f.Form->UseOptions(o);
    EXPECT_EQ(f.Form->Profiles()->Count(), 0);

    // A shortcut saved from anywhere (the file is replaced by a rename) works at once.
    TShortcutList list;
    list.Add(TShortcut::CreateNew("mymailer", TProgramType::ptProcess, ""));
    list.Items(0)->HeaderName = "mail";
    ASSERT_TRUE(list.SaveToFile(ProfilesFilePath()));
    ASSERT_TRUE(WaitUntil([&] { return f.Form->Profiles()->Count() == 1; }));

    f.Ink->Texts = {"mail"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : MAIL - Ok"));
    ASSERT_FALSE(f.Shell.Calls.empty());
    EXPECT_EQ(f.Shell.Targets()[0], "mymailer");

    list.Clear();
    ASSERT_TRUE(list.SaveToFile(ProfilesFilePath()));
    EXPECT_TRUE(WaitUntil([&] { return f.Form->Profiles()->Count() == 0; }));
}

TEST(InkWindowHelpers, IsBlankOrDot)
{
    for (const char *yes : {"", " ", ".", " . ", "\t.\r\n"}) EXPECT_TRUE(IsBlankOrDot(yes)) << '"' << yes << '"';
    for (const char *no : {"..", "a", ". .", ".a", "x."}) EXPECT_FALSE(IsBlankOrDot(no)) << '"' << no << '"';
}

TEST(InkWindowHelpers, LiteralKeysEscapesOperators)
{
    const std::pair<std::string, std::string> cases[] = {
        {"hello", "hello"}, {"a+b^c%d~e", "a{+}b{^}c{%}d{~}e"}, {"(x)", "{(}x{)}"},
        {"{y}", "{{}y{}}"}, {"[z] it's", "[z] it's"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(LiteralKeys(in), out) << in;
}

// ---- placement --------------------------------------------------------------------

namespace {

bool topmost(const TInkWindow &form) { return form.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

} // namespace

TEST(InkWindow, TheStoredOuterSizeIsRestoredExactlyAtEveryStart)
{
    // A window manager whose frame is 1 pixel at the sides, 20 above and 5 below.
    const QMargins frame(1, 20, 1, 5);
    auto framed = [frame](Fixture &, TInkWindowServices &s) {
        s.FrameExtents = [frame](unsigned long, int) { return std::optional<QMargins>(frame); };
    };
    std::string ini = "[FrmMainForm]\nLeft=10\nTop=10\nWidth=432\nHeight=181\n[Options]\nConfirmOnExit=0\n";
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        Fixture f(true, ini, false, framed);
        f.Form->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.Form->size(), QSize(430, 156)) << "the client area is the stored outer size less the frame";
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect outer = f.Form->geometry().marginsAdded(frame);
        EXPECT_EQ(outer.topLeft(), CentredOnScreen(screen, outer.size())) << "the frame is centred";
        f.Form->onExitChosen();
        ini = ReadFileText(OptionsFilePath());
        EXPECT_NE(ini.find("Width=432\nHeight=181\n"), std::string::npos) << ini;
    }
}

namespace {
// Checks one damaged placement before the window is shown (a huge window would take
// gigabytes to paint), then shows it.
void expectSanePlacement(const std::string &section)
{
    SCOPED_TRACE(section);
    Fixture f(true, "[FrmMainForm]\n" + section + "[Options]\nTransparency=10\n");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LE(f.Form->width(), screen.width());
    ASSERT_LE(f.Form->height(), screen.height());
    EXPECT_GE(f.Form->width(), kMinFrameWidth);
    EXPECT_GE(f.Form->height(), kMinFrameHeight);
    f.Form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.contains(f.Form->frameGeometry())) << "kept on its screen";
    // Only the placement values are applied: other keys of the section are not
    // properties to set.
    EXPECT_TRUE(f.Form->isEnabled());
    EXPECT_NEAR(f.Form->windowOpacity(), 229 / 255.0, 0.01);
    EXPECT_EQ(f.Form->toolTip(), "");
}
} // namespace

TEST(InkWindow, DamagedPlacementValuesAreClampedAndOnlyPlacementIsApplied)
{
    expectSanePlacement("Width=32767\nHeight=32767\n");
    expectSanePlacement("Width=2147483647\nHeight=-2147483648\nLeft=2147483647\nTop=-99999\n");
    expectSanePlacement("Width=1\nHeight=1\n");
    expectSanePlacement("Left=-40000\nTop=99999\nenabled=false\nwindowOpacity=0.1\ntoolTip=planted\n");
}

TEST(InkWindow, HasNoMaximizeButtonAndDoesNotStayMaximized)
{
    Fixture f;
    EXPECT_FALSE(f.Form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f.Form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(f.Form->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    f.Form->show();
    QCoreApplication::processEvents();
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        // What a window manager's own maximize button or a tool would ask for.
        f.Form->setWindowState(state);
        EXPECT_TRUE(WaitUntil([&] { return f.Form->windowState() == Qt::WindowNoState; })) << state;
        EXPECT_TRUE(f.Form->isVisible());
    }
}

// ---- boxes above the window -------------------------------------------------------

TEST(InkWindow, BoxesOpenAboveTheWindowWhichReturnsToTheTopmostBandAfterwards)
{
    Fixture f;
    f.Form->show();
    ASSERT_TRUE(topmost(*f.Form));
    {
        TModalScope outer(f.Form.get());
        EXPECT_FALSE(topmost(*f.Form));
        {
            TModalScope inner(f.Form.get());
        }
        EXPECT_FALSE(topmost(*f.Form)) << "back only when the last box has closed";
        f.Form->ReloadOptions(); // options applied meanwhile do not bring it back early
        EXPECT_FALSE(topmost(*f.Form));
    }
    EXPECT_TRUE(topmost(*f.Form));

    // The exit question and a script's message box, as they are shown.
    struct Seen {
        bool box = false, boxOnTop = false, windowOnTop = true, windowUsable = false;
    } seen;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || seen.box) return;
        seen.box = true;
        seen.boxOnTop = m->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.windowOnTop = topmost(*f.Form);
        // Window-modal and transient for no window of the program: it blocks none.
        seen.windowUsable = m->windowModality() == Qt::WindowModal && m->parentWidget() == nullptr &&
                            (!m->windowHandle() || !m->windowHandle()->transientParent());
        m->close();
    });
    guard.start(20);
    f.set([](TOptions &o) {
        o.ConfirmOnExit = true;
        o.MinimizeToTray = false;
    });
    f.Form->onExitChosen(); // answered No by closing the box
    EXPECT_TRUE(seen.box);
    EXPECT_TRUE(seen.boxOnTop);
    EXPECT_FALSE(seen.windowOnTop);
    EXPECT_TRUE(seen.windowUsable) << "the ink window stays usable while a box is open";
    EXPECT_TRUE(topmost(*f.Form));
    EXPECT_TRUE(f.Form->isVisible());

    seen = Seen();
    TQtScriptMessages boxes;
    boxes.Host = f.Form.get();
    EXPECT_EQ(boxes.MsgBox("budget", 0, QString()), 1);
    EXPECT_TRUE(seen.box);
    EXPECT_TRUE(seen.boxOnTop);
    EXPECT_FALSE(seen.windowOnTop);
    EXPECT_TRUE(topmost(*f.Form));

    // With StayOnTop off the window stays in the normal band after a box.
    f.set([](TOptions &o) { o.StayOnTop = false; });
    seen = Seen();
    boxes.ShowMessage("budget");
    EXPECT_TRUE(seen.box);
    EXPECT_FALSE(topmost(*f.Form));
}

// ---- the shortcut file ------------------------------------------------------------

namespace {
std::string profilesText(const std::vector<std::string> &words)
{
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B" + std::to_string(10 + i) + "}]\nHeaderName=" + words[i] +
                "\nProgramType=1\nProgramName=" + words[i] + "prog\n";
    return text;
}
void writeInPlace(const std::string &path, const std::string &text, std::ios::openmode mode = std::ios::trunc)
{
    std::ofstream out(path, std::ios::out | mode);
    out << text;
}
} // namespace

TEST(InkWindow, ShortcutFileChangesAreReadOnceTheWritesSettle)
{
    Fixture f(true, std::string(), true, [](Fixture &fx, TInkWindowServices &) {
        fx.Home.write(".config/Quorvane/Profiles.plist", profilesText({"garden"}));
    });
    const std::string file = ProfilesFilePath();
    ASSERT_EQ(f.Form->Profiles()->Count(), 1);
    QSignalSpy reloads(f.Form.get(), &TInkWindow::ProfilesReloaded);
    auto countIs = [&](int n) { return WaitUntil([&] { return f.Form->Profiles()->Count() == n; }); };

    // Rewritten in place, as an editor saves or ">" writes: a burst is read once (when the
    // machine was too busy to write the burst within the settle time, a read between its
    // writes is right too).
    QElapsedTimer burst;
    qint64 longestGap = 0;
    for (const auto &words : {std::vector<std::string>{"garden"}, {"garden", "budget"}, {"garden", "budget", "tea"}}) {
        if (burst.isValid()) longestGap = std::max(longestGap, burst.restart());
        else burst.start();
        writeInPlace(file, profilesText(words));
        QTest::qWait(30);
    }
    EXPECT_TRUE(countIs(3));
    QTest::qWait(TInkWindow::kProfilesSettleMs * 2);
    if (longestGap < TInkWindow::kProfilesSettleMs - 50) EXPECT_EQ(reloads.count(), 1) << longestGap;
    else EXPECT_LE(reloads.count(), 3);

    // Appended to (">>").
    writeInPlace(file, "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B99}]\nHeaderName=more\nProgramType=1\nProgramName=x\n",
                 std::ios::app);
    EXPECT_TRUE(countIs(4));

    // Replaced by a rename, then written in place again: the new file is watched.
    TShortcutList list;
    list.Add(TShortcut::CreateNew("one", TProgramType::ptProcess, ""));
    ASSERT_TRUE(list.SaveToFile(file));
    EXPECT_TRUE(countIs(1));
    writeInPlace(file, profilesText({"a", "b"}));
    EXPECT_TRUE(countIs(2));

    // Deleted, then made again.
    std::filesystem::remove(file);
    EXPECT_TRUE(countIs(0));
    writeInPlace(file, profilesText({"a", "b", "c"}));
    EXPECT_TRUE(countIs(3));
    writeInPlace(file, profilesText({"a"}));
    EXPECT_TRUE(countIs(1));
}

// ---- shortcuts per application ----------------------------------------------------

TEST(InkWindow, TheApplicationInFrontChoosesAmongTheShortcutsOfAWord)
{
    TFrontApplicationDouble front;
    Fixture f(true, std::string(), false, [&](Fixture &, TInkWindowServices &s) { s.Applications = &front; });
    f.Home.write(".config/Quorvane/Profiles.plist",
                 "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B50}]\nHeaderName=save\nProgramType=2\n"
                 "ScriptLineCount=1\nScriptLine0=ANY\n"
                 "[{6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B51}]\nHeaderName=save\nProgramType=2\n"
                 "ScriptLineCount=1\nScriptLine0=GEDIT\nApplications=gedit\n");
    f.Form->ReloadProfiles();
    f.Form->show();
    using Words = std::vector<std::string>;
    const std::pair<Words, const char *> cases[] = {{{"Gedit", "gedit"}, "GEDIT"}, {{"kate"}, "ANY"}, {{}, "ANY"}};
    for (const auto &[names, typed] : cases) {
        front.Front = names;
        f.Keys.Sent.clear();
        f.Ink->Texts = {"save"};
        f.Form->RecognizeInk();
        EXPECT_EQ(f.Ink->FrontAtRecognize, names) << "recognition knows the application in front";
        ASSERT_TRUE(f.waitStatus("Command : SAVE - Ok")) << f.status();
        EXPECT_EQ(f.Keys.Sent, Words{typed});
        f.Form->statusBar->showMessage(QString());
    }
    ASSERT_EQ(front.AskedWith.size(), 3u);
    EXPECT_EQ(front.AskedWith[0], static_cast<unsigned long>(f.Form->winId())) << "keys go below the own window";

    // Input Panel mode types the word itself: no application is asked for.
    front.Front = {"gedit"};
    f.Form->onTextModeClicked();
    f.Ink->Texts = {"save"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : save - Ok"));
    EXPECT_EQ(front.AskedWith.size(), 3u);
    EXPECT_EQ(f.Ink->FrontAtRecognize, Words{});
}

// ---- why a word failed ------------------------------------------------------------

TEST(InkWindow, TheStatusLinesTooltipSaysWhyTheLastWordFailed)
{
    Fixture f;
    f.Home.write(".config/Quorvane/Profiles.plist", profilesText({"ghost", "fine"}));
    f.Form->ReloadProfiles();
    f.Shell.Answers = {{"fineprog", kStartStarted}};
    f.Ink->Texts = {"ghost"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : ghost - Failed")) << f.status();
    EXPECT_EQ(f.Form->statusBar->toolTip(), "ghostprog: file not found");

    f.Ink->Texts = {"zzqx"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : zzqx - Not Found"));
    EXPECT_TRUE(f.Form->statusBar->toolTip().startsWith("\"zzqx\" is no shortcut or built-in word"));

    f.Ink->Texts = {"fine"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : FINE - Ok"));
    EXPECT_EQ(f.Form->statusBar->toolTip(), "") << "no stale reason next to a success";
}

TEST(InkWindow, WhyAWordFailedShowsOnTheInactiveWindowAndInThePanelATapOpens)
{
    Fixture f;
    f.Home.write(".config/Quorvane/Profiles.plist", profilesText({"ghost"}));
    f.Form->ReloadProfiles();
    f.Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form.get()));
    f.Ink->Texts = {"ghost"};
    f.Form->RecognizeInk();
    ASSERT_TRUE(f.waitStatus("Command : ghost - Failed")) << f.status();
    // The user works in another window.
    QWidget other;
    other.setGeometry(f.Form->geometry().translated(0, f.Form->frameGeometry().height() + 40));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(f.Form->isActiveWindow());

    // Resting the mouse on the status line shows the reason.
    QTest::mouseMove(f.Form->statusBar, QPoint(30, 6));
    EXPECT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "ghostprog: file not found");
    QToolTip::hideText();

    // A tap shows it too, in a panel, although there is no other reading to offer.
    QString shown;
    int choices = -1;
    QTimer pick;
    pick.setSingleShot(true);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        if (auto *reason = menu->findChild<QLabel *>("correctionReason")) {
            shown = reason->text();
            EXPECT_TRUE(reason->isVisible());
            EXPECT_GE(reason->height(), reason->heightForWidth(reason->width())) << "the reason shows whole";
        }
        const QList<QAction *> items = menu->actions();
        choices =
            static_cast<int>(std::count_if(items.begin(), items.end(), [](QAction *a) { return a->data().isValid(); }));
        menu->close();
    });
    pick.start(100);
    QTest::mouseClick(f.Form->statusBar, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(shown, "ghostprog: file not found");
    EXPECT_EQ(choices, 0);
    EXPECT_EQ(f.Shell.Calls.size(), 1u) << "closing the panel runs nothing";
}

TEST(InkWindow, ATapOnTheStatusLineOffersTheNextReadingsAndRunsAndKeepsTheOneChosen)
{
    Fixture f;
    f.Shell.Answers = {{"outlook", kStartStarted}};
    // Chooses the reading `word` from the panel the status line opens, and says what the
    // panel offered (its choices: the items that carry a reading; the reason above them
    // is none).
    auto choose = [&](const QString &word) {
        QStringList offered;
        // A timer of this call only: one left over from a call that opened no panel must not
        // act on the next call's panel.
        QTimer pick;
        pick.setSingleShot(true);
        QObject::connect(&pick, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction *a : menu->actions()) {
                if (!a->data().isValid()) continue;
                offered << a->text();
                if (a->text() == word) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            }
            if (!offered.contains(word)) menu->close();
        });
        pick.start(100);
        QTest::mouseClick(f.Form->statusBar, Qt::LeftButton, {}, QPoint(20, 5));
        return offered;
    };

    f.Ink->Texts = {"mial"};
    f.Ink->Alternatives = {"mail", "mall"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : mial - Not Found")) << f.status();
    EXPECT_TRUE(f.Form->statusBar->toolTip().endsWith(kCorrectionHint)) << f.Form->statusBar->toolTip().toStdString();
    const size_t calls = f.Shell.Calls.size();
    EXPECT_EQ(choose("mail"), (QStringList{"mail", "mall"}));
    EXPECT_EQ(f.Ink->Kept, (std::vector<std::string>{"mail"}));
    EXPECT_TRUE(f.waitStatus("Command : MAIL - Ok")) << f.status();
    EXPECT_EQ(f.Shell.Calls.size(), calls + 1);

    // Closing the list chooses nothing; with no other reading there is no list at all.
    EXPECT_EQ(choose("nothing of the list"), (QStringList{"mail", "mall"}));
    EXPECT_EQ(f.Ink->Kept.size(), 1u);
    f.Ink->Alternatives.clear();
    EXPECT_TRUE(choose("mail").isEmpty());

    // In Input Panel mode the word chosen is typed, as the word read would have been,
    // although the mode ended with that word.
    f.Form->textModeButton->click();
    f.Ink->Texts = {"hallo"};
    f.Ink->Alternatives = {"hello"};
    f.Form->RecognizeInk();
    EXPECT_TRUE(f.waitStatus("Command : hallo - Ok"));
    EXPECT_FALSE(f.Form->TipMode());
    choose("hello");
    EXPECT_TRUE(f.waitStatus("Command : hello - Ok")) << f.status();
    EXPECT_EQ(f.Keys.Sent, (std::vector<std::string>{"hallo ", "hello "}));
    EXPECT_EQ(f.Ink->Kept.back(), "hello");
}

// ---- installed applications as command words --------------------------------------

TEST(InkWindow, InstalledApplicationsAreCommandWordsWhileUnmatchedWordsAreOffered)
{
    Fixture f(true, std::string(), false, [](Fixture &fx, TInkWindowServices &) {
        fx.Home.write(".local/share/applications/org.gnome.gedit.desktop",
                      "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gedit %U\n");
    });
    using Words = std::vector<std::string>;
    ASSERT_TRUE(WaitUntil([&] { return f.Ink->ApplicationCalls > 0; })) << "read once the window is up";
    EXPECT_EQ(f.Ink->Applications, Words{"gedit"});

    f.set([](TOptions &o) { o.DirectlyExecute = false; });
    EXPECT_EQ(f.Ink->Applications, Words{});
    f.set([](TOptions &o) { o.DirectlyExecute = true; });
    EXPECT_EQ(f.Ink->Applications, Words{"gedit"});

    // An application installed later is read again when the folder has settled.
    f.Home.write(".local/share/applications/firefox.desktop",
                 "[Desktop Entry]\nType=Application\nName=Firefox\nExec=/usr/lib/firefox/firefox %u\n");
    ASSERT_TRUE(WaitUntil([&] { return f.Ink->Applications.size() == 2; }, 5000));
    Words got = f.Ink->Applications;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Words{"firefox", "gedit"}));
}

TEST(InkWindow, ApplicationsFoldersMadeAfterTheStartAreWatchedToo)
{
    // A new account: neither ~/.local/share/applications nor ~/.local exists yet.
    Fixture f(true, std::string(), false);
    using Words = std::vector<std::string>;
    ASSERT_TRUE(WaitUntil([&] { return f.Ink->ApplicationCalls > 0; }));
    EXPECT_EQ(f.Ink->Applications, Words{});
    const int calls = f.Ink->ApplicationCalls;

    f.Home.write(".local/share/applications/org.gnome.gedit.desktop",
                 "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gedit %U\n");
    ASSERT_TRUE(WaitUntil([&] { return f.Ink->Applications == Words{"gedit"}; }, 8000));

    // Other files in the parents of an applications folder do not make it read again.
    const int afterInstall = f.Ink->ApplicationCalls;
    EXPECT_GT(afterInstall, calls);
    f.Home.write("system/recently-used.xbel", "<xbel/>");
    QTest::qWait(TInkWindow::kApplicationsSettleMs + 500);
    EXPECT_EQ(f.Ink->ApplicationCalls, afterInstall);
}

// ---- looks ------------------------------------------------------------------------

namespace {

double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of what was drawn in `area` against what is behind it: the highest over
// the pixels where the two images differ (the solid middle of a letter or a line).
double drawnContrast(const QImage &with, const QImage &without, const QRect &area)
{
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
    return best;
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(240, 240, 240);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Button, window);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        p.setColor(role, text);
    return p;
}

} // namespace

TEST(InkWindowLooks, StatusTextAndGlyphsReadOnEveryGradientInLightAndDarkThemes)
{
    const QPalette saved = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        for (int gradient = -1; gradient < GradientValues().Count(); ++gradient) { // -1: switched off
            for (const int transparency : {0, 90}) {
                SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << " theme, gradient " << gradient
                                                << ", transparency " << transparency);
                Fixture f;
                f.set([&](TOptions &o) {
                    o.EnableGradient = gradient >= 0;
                    o.GradientNumber = std::max(gradient, 0);
                    o.Transparency = transparency;
                });
                f.Form->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form.get()));
                f.Form->statusBar->showMessage("Command : budget - Not Found");
                QCoreApplication::processEvents(); // the status bar lays itself out
                f.Form->grab();                    // the first paint settles the colours
                const QImage with = f.Form->grab().toImage();
                f.Form->statusBar->clearMessage();
                const std::pair<QToolButton *, const char *> glyphs[] = {
                    {f.Form->addButton, "add glyph"},     {f.Form->optionsButton, "options glyph"},
                    {f.Form->editorButton, "open glyph"}, {f.Form->minimizeButton, "arrow glyph"},
                    {f.Form->helpButton, "help glyph"},
                };
                for (const auto &[button, name] : glyphs) button->hide();
                const QImage without = f.Form->grab().toImage();
                const QPoint panel = f.Form->buttonPanel->pos();
                EXPECT_GE(drawnContrast(with, without, f.Form->statusBar->geometry()), 4.5) << "status text";
                for (const auto &[button, name] : glyphs)
                    EXPECT_GE(drawnContrast(with, without, button->geometry().translated(panel)), 4.5) << name;
            }
        }
    }
    QApplication::setPalette(saved);
}

TEST(InkWindowLooks, InkReadsOnTheWritingAreaOnEveryGradientInLightAndDarkThemes)
{
    TempDir empty;
    ScopedEnv env;
    env.set("TESSDATA_PREFIX", empty.str());
    env.set("QV_TRAJECTORY_WEIGHTS", empty.str() + "/none.qvw"); // the ink stays: nothing reads it
    TInkRecognizers recognizers;
    const QPalette saved = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        for (int gradient = -1; gradient < GradientValues().Count(); ++gradient) { // -1: switched off
            SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << " theme, gradient " << gradient);
            TCollectorInkPad *pad = nullptr;
            Fixture f(true, std::string(), false, [&](Fixture &, TInkWindowServices &s) {
                s.CreateInk = [&](QWidget *surface) {
                    auto real = std::make_unique<TCollectorInkPad>(surface, recognizers);
                    pad = real.get();
                    return real;
                };
            });
            ASSERT_NE(pad, nullptr);
            f.set([&](TOptions &o) {
                o.EnableGradient = gradient >= 0;
                o.GradientNumber = std::max(gradient, 0);
                o.Delay = 60000; // the ink stays until it is measured
            });
            f.Form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form.get()));
            f.Form->grab(); // the first paint settles the colours
            // Strokes across the writing area: near its top, its middle and its bottom.
            QWidget *area = f.Form->writingArea;
            const int rows[] = {12, area->height() / 2, area->height() - 12};
            for (const int y : rows) {
                QTest::mousePress(area, Qt::LeftButton, {}, QPoint(4, y));
                for (int x = 24; x < area->width() - 4; x += 20) QTest::mouseMove(area, QPoint(x, y));
                QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() - 4, y));
            }
            ASSERT_EQ(pad->StrokeCount(), 3);
            const QImage with = f.Form->grab().toImage();
            pad->DeleteStrokes();
            const QImage without = f.Form->grab().toImage();
            // Every stretch of every stroke stands out from what is behind it there.
            for (const int y : rows)
                for (int x = 8; x + 20 < area->width() - 4; x += 20)
                    EXPECT_GE(drawnContrast(with, without, QRect(x, y - 3, 20, 7).translated(area->pos())), 4.5)
                        << "ink at " << x << "," << y;
        }
    }
    QApplication::setPalette(saved);
}
