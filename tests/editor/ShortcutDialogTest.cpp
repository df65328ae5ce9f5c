// The add/edit dialog, offscreen, driven through its modal runs.
#include "editor/ShortcutDialog.h"

#include "common/Doubles.h"
#include "common/EventLoop.h"
#include "common/ModalScript.h"
#include "common/ScriptMessagesDouble.h"
#include "common/TempDir.h"
#include "common/TraceRecorder.h"
#include "editor/KeySequenceComposer.h"
#include "exec/InternalCommandPicker.h"
#include "ink/InkML.h"
#include "ink/InkSampleStore.h"
#include "ink/TInkCollector.h"
#include "ink/TInkRecognizers.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

namespace {

struct ShortcutDialogTest : ::testing::Test {
    TempDir home;
    ScopedEnv env;
    TShellDouble shell;
    TInternalCommandsDouble internal;
    TScriptMessagesDouble messages;
    TKeySenderDouble keys;
    TInkWindowDouble form;
    TEditorServices services;
    TShortcutList list;
    ModalScript script;

    void SetUp() override
    {
        env.set("HOME", home.str());
        env.set("XDG_CONFIG_HOME", home.str() + "/.config");
        services.Shell = &shell;
        services.Internal = &internal;
        services.Script.Messages = &messages;
        services.Script.Keys = &keys;
        services.Script.InkWindow = &form;
    }
    void TearDown() override
    {
        EXPECT_TRUE(script.Done()) << script.Pending() << " steps did not run";
        for (const auto &u : script.Unexpected) ADD_FAILURE() << "unexpected " << u;
    }
    TShortcut &add(const std::string &word, TProgramType type, const std::string &program = "prog")
    {
        auto p = TShortcut::CreateNew(program, type, "");
        p->HeaderName = word;
        if (type != TProgramType::ptProcess) p->Script = {"line"};
        return *list.Items(list.Add(std::move(p)));
    }
    // The next step acting on the dialog.
    void onDialog(std::function<void(TShortcutDialog &)> act) { script.Then<TShortcutDialog>(std::move(act)); }
};

QWidget *focusOf(QWidget &w) { return w.focusWidget(); }

TEST_F(ShortcutDialogTest, ValidationOrderMessagesAndFocus)
{
    add("Mail", TProgramType::ptProcess);
    struct Step {
        std::function<void(TShortcutDialog &)> fill;
        const char *message;
        std::function<QWidget *(TShortcutDialog &)> focus;
    };
    const std::vector<Step> steps = {
        {[](TShortcutDialog &d) { d.wordEdit->setText(QStringLiteral("  ")); }, "Please enter a valid shortcut",
         [](TShortcutDialog &d) { return d.wordEdit; }},
        // Compared trimmed and without regard to letter case.
        {[](TShortcutDialog &d) { d.wordEdit->setText(QStringLiteral(" mAIL ")); },
         "Another Short with this already exists.\nPlease choose another one.",
         [](TShortcutDialog &d) { return d.wordEdit; }},
        {[](TShortcutDialog &d) {
             d.wordEdit->setText(QStringLiteral(" notes "));
             d.typeCombo->setCurrentIndex(1);
             d.scriptEdit->setPlainText(QStringLiteral(" \n "));
         },
         "Text is Empty", [](TShortcutDialog &d) { return d.scriptEdit; }},
        {[](TShortcutDialog &d) { d.typeCombo->setCurrentIndex(2); }, "Script is Empty",
         [](TShortcutDialog &d) { return d.scriptEdit; }},
        {[](TShortcutDialog &d) {
             d.typeCombo->setCurrentIndex(0);
             d.programEdit->setText(QStringLiteral("   "));
         },
         "Please select a valid program", [](TShortcutDialog &d) { return d.programEdit; }},
    };
    std::vector<std::string> focused;
    for (const Step &s : steps) {
        onDialog([s](TShortcutDialog &d) {
            s.fill(d);
            d.okButton->click();
        });
        script.Box(QMessageBox::Ok);
        onDialog([s, &focused](TShortcutDialog &d) {
            focused.push_back(focusOf(d) == s.focus(d) ? "ok" : "wrong focus after " + std::string(s.message));
        });
    }
    onDialog([](TShortcutDialog &d) {
        d.programEdit->setText(QStringLiteral("gedit"));
        d.okButton->click();
    });
    auto record = TShortcut::CreateNew("", TProgramType::ptUnknown, "");
    TShortcutDialog dialog(services);
    ASSERT_TRUE(dialog.ShowModalAndAdd(*record, list));
    std::vector<std::string> want;
    for (const Step &s : steps) want.push_back(s.message);
    EXPECT_EQ(script.Texts, want);
    EXPECT_EQ(focused, std::vector<std::string>(steps.size(), "ok"));
    EXPECT_EQ(dialog.windowTitle(), "Add Shortcut - Quorvane");
    // Stored as typed, blanks and all; the list itself is not touched.
    EXPECT_EQ(record->HeaderName, " notes ");
    EXPECT_EQ(record->ProgramType, TProgramType::ptProcess);
    EXPECT_EQ(record->ProgramName, "gedit");
    EXPECT_TRUE(record->Script.empty());
    EXPECT_TRUE(record->Enabled);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ShortcutDialogTest, AnEditedShortcutKeepsItsOwnWordButTakesNoOther)
{
    TShortcut &mail = add("mail", TProgramType::ptProcess, "thunderbird");
    add("notes", TProgramType::ptProcess);
    onDialog([](TShortcutDialog &d) { d.okButton->click(); });
    {
        TShortcutDialog dialog(services);
        EXPECT_TRUE(dialog.ShowModalAndEdit(mail, list));
        EXPECT_EQ(dialog.windowTitle(), "Edit Shortcut - Quorvane");
        EXPECT_EQ(dialog.EditIndex, 0);
    }
    EXPECT_EQ(mail.ProgramName, "thunderbird");
    EXPECT_FALSE(mail.Enabled); // an edit leaves it as it was

    onDialog([](TShortcutDialog &d) {
        d.wordEdit->setText(QStringLiteral("NOTES"));
        d.okButton->click();
    });
    script.Box(QMessageBox::Ok);
    onDialog([](TShortcutDialog &d) { d.cancelButton->click(); });
    TShortcutDialog dialog(services);
    EXPECT_FALSE(dialog.ShowModalAndEdit(mail, list));
    EXPECT_EQ(mail.HeaderName, "mail"); // cancelled: untouched
}

TEST_F(ShortcutDialogTest, TheSameWordIsRefusedOnlyForTheSameApplications)
{
    add("mail", TProgramType::ptProcess);
    add("save", TProgramType::ptProcess).Applications = {"gedit"};
    struct Step {
        const char *word, *apps;
        bool refused;
    };
    const Step steps[] = {
        {"MAIL", "", true},            // both for every application
        {"save", "kate; GEDIT", true}, // both for gedit
        {"save", "", false},           // every application's, beside gedit's own
    };
    for (const Step &st : steps) {
        onDialog([st](TShortcutDialog &d) {
            d.wordEdit->setText(QString::fromLatin1(st.word));
            d.applicationsEdit->setText(QString::fromLatin1(st.apps));
            d.programEdit->setText(QStringLiteral("prog"));
            d.okButton->click();
        });
        if (st.refused) script.Box(QMessageBox::Ok);
    }
    auto record = TShortcut::CreateNew("", TProgramType::ptUnknown, "");
    TShortcutDialog dialog(services);
    ASSERT_TRUE(dialog.ShowModalAndAdd(*record, list));
    EXPECT_EQ(script.Texts, (std::vector<std::string>(2, "Another Short with this already exists.\nPlease choose "
                                                         "another one.")));
    EXPECT_TRUE(record->Applications.empty());

    // For other applications the word is free; the ids are kept as typed, each once.
    onDialog([](TShortcutDialog &d) {
        d.wordEdit->setText(QStringLiteral("mail"));
        d.applicationsEdit->setText(QStringLiteral(" kate ;Navigator;; KATE"));
        d.programEdit->setText(QStringLiteral("prog"));
        d.okButton->click();
    });
    auto other = TShortcut::CreateNew("", TProgramType::ptUnknown, "");
    TShortcutDialog again(services);
    ASSERT_TRUE(again.ShowModalAndAdd(*other, list));
    EXPECT_EQ(other->Applications, (std::vector<std::string>{"kate", "Navigator"}));
    EXPECT_NE(other->InfoString().find("\r\nApplications:= kate;Navigator "), std::string::npos);

    // An edit shows them and keeps them; emptied, the shortcut is for every application.
    TShortcut &save = *list.Items(1);
    onDialog([](TShortcutDialog &d) {
        EXPECT_EQ(d.applicationsEdit->text(), "gedit");
        d.applicationsEdit->setText(QStringLiteral(" ; "));
        d.okButton->click();
    });
    TShortcutDialog edit(services);
    ASSERT_TRUE(edit.ShowModalAndEdit(save, list));
    EXPECT_TRUE(save.Applications.empty());
}

TEST_F(ShortcutDialogTest, ThePickerOffersTheOpenApplicationsAndAddsTheirIds)
{
    TShortcutDialog bare(services);
    bare.FillApplicationsMenu(); // nothing tells: ids are typed
    ASSERT_EQ(bare.applicationsMenu->actions().size(), 1);
    EXPECT_FALSE(bare.applicationsMenu->actions()[0]->isEnabled());

    TFrontApplicationDouble apps;
    apps.Open = {
        {"Untitled 1 - gedit", {"Gedit"}}, {"R&D - Mozilla Firefox", {"firefox", "Navigator"}}, {"", {"xterm"}}};
    services.Applications = &apps;
    TShortcutDialog dialog(services);
    dialog.applicationsEdit->setText(QStringLiteral("kate"));
    dialog.FillApplicationsMenu();
    const QList<QAction *> items = dialog.applicationsMenu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Untitled 1 - gedit  (Gedit)");
    EXPECT_EQ(items[1]->text(), "R&&D - Mozilla Firefox  (firefox, Navigator)");
    EXPECT_EQ(items[2]->text(), "xterm");
    items[1]->trigger();
    items[0]->trigger();
    items[1]->trigger(); // listed already
    EXPECT_EQ(dialog.applicationsEdit->text(), "kate;firefox;Gedit");
    dialog.FillApplicationsMenu(); // filled afresh each time it opens
    EXPECT_EQ(dialog.applicationsMenu->actions().size(), 3);
}

TEST_F(ShortcutDialogTest, WriteBackPerTypeAndTheTypeSwitchingTable)
{
    // A Script shortcut in JScript switched to Text keeps its memo and its ScriptType.
    TShortcut &script1 = add("hello", TProgramType::ptScript);
    script1.Script = {"App.ShowMessage(\"a\");", "App.ShowMessage(\"b\");"};
    script1.ScriptType = 1;
    script1.ProgramName = "left over";
    struct Row {
        int index;
        QWidget *page;
        bool test, engine, insertCommand, insertKeys;
    };
    std::vector<std::string> problems;
    onDialog([&](TShortcutDialog &d) {
        EXPECT_EQ(d.typeCombo->currentIndex(), 2);
        EXPECT_EQ(d.engineCombo->currentIndex(), 1);
        const Row rows[] = {{0, d.programPage, true, false, false, false},
                            {1, d.scriptPage, false, false, false, true},
                            {2, d.scriptPage, true, true, true, false}};
        for (const Row &r : rows) {
            d.typeCombo->setCurrentIndex(r.index);
            if (d.pages->currentWidget() != r.page || d.testButton->isHidden() == r.test ||
                d.engineCombo->isHidden() == r.engine || d.insertStatementButton->isHidden() == r.insertCommand ||
                d.insertKeyButton->isHidden() == r.insertKeys)
                problems.push_back("row " + std::to_string(r.index));
        }
        d.typeCombo->setCurrentIndex(1);
        d.okButton->click();
    });
    TShortcutDialog dialog(services);
    ASSERT_TRUE(dialog.ShowModalAndEdit(script1, list));
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(script1.ProgramType, TProgramType::ptText);
    EXPECT_EQ(script1.Script, (std::vector<std::string>{"App.ShowMessage(\"a\");", "App.ShowMessage(\"b\");"}));
    EXPECT_EQ(script1.ScriptType, 1);
    EXPECT_EQ(script1.ProgramName, "");
    EXPECT_EQ(dialog.CurrentType, 2);

    // Text to Program: the script goes, the program fields are taken as typed.
    onDialog([](TShortcutDialog &d) {
        d.typeCombo->setCurrentIndex(0);
        d.programEdit->setText(QStringLiteral(" gimp|GIMP "));
        d.parameterEdit->setText(QStringLiteral(" --new "));
        d.okButton->click();
    });
    TShortcutDialog again(services);
    ASSERT_TRUE(again.ShowModalAndEdit(script1, list));
    EXPECT_EQ(script1.ProgramType, TProgramType::ptProcess);
    EXPECT_EQ(script1.ProgramName, " gimp|GIMP ");
    EXPECT_EQ(script1.Parameter, " --new ");
    EXPECT_TRUE(script1.Script.empty());

    // Program to Script: engine from the box, program fields cleared.
    onDialog([](TShortcutDialog &d) {
        EXPECT_EQ(d.programEdit->text(), " gimp|GIMP ");
        d.typeCombo->setCurrentIndex(2);
        d.engineCombo->setCurrentIndex(0);
        d.scriptEdit->setPlainText(QStringLiteral("x = 1\nApp.ShowMessage x"));
        d.okButton->click();
    });
    TShortcutDialog third(services);
    ASSERT_TRUE(third.ShowModalAndEdit(script1, list));
    EXPECT_EQ(script1.ProgramType, TProgramType::ptScript);
    EXPECT_EQ(script1.ScriptType, 0);
    EXPECT_EQ(script1.Script, (std::vector<std::string>{"x = 1", "App.ShowMessage x"}));
    EXPECT_EQ(script1.ProgramName, "");
    EXPECT_EQ(script1.Parameter, "");
}

TEST_F(ShortcutDialogTest, AddPresetsAndTraces)
{
    TraceRecorder traces;
    const std::pair<TProgramType, int> presets[] = {{TProgramType::ptUnknown, 0},
                                                    {TProgramType::ptProcess, 0},
                                                    {TProgramType::ptText, 1},
                                                    {TProgramType::ptScript, 2}};
    for (const auto &[type, index] : presets) {
        int shown = -1;
        onDialog([&shown](TShortcutDialog &d) {
            shown = d.typeCombo->currentIndex();
            d.cancelButton->click();
        });
        auto record = TShortcut::CreateNew("", type, "");
        TShortcutDialog dialog(services);
        EXPECT_FALSE(dialog.ShowModalAndAdd(*record, list));
        EXPECT_EQ(shown, index);
    }
    EXPECT_TRUE(traces.Has("In ShowModalAndAdd"));
    EXPECT_TRUE(traces.Has("ShowModalAndAdd Cancelled"));
    EXPECT_TRUE(traces.Has("In ShowPageForType - Item Selected 0"));
    EXPECT_TRUE(traces.Has("In onTypeChanged - Item Selected 2"));

    onDialog([](TShortcutDialog &d) {
        d.wordEdit->setText(QStringLiteral("hi"));
        d.typeCombo->setCurrentIndex(1);
        d.scriptEdit->setPlainText(QStringLiteral("Hello{ENTER}"));
        d.okButton->click();
    });
    auto record = TShortcut::CreateNew("", TProgramType::ptUnknown, "");
    TShortcutDialog dialog(services);
    ASSERT_TRUE(dialog.ShowModalAndAdd(*record, list));
    EXPECT_TRUE(traces.Has("ShowModalAndAdd - Item Added - " + record->InfoString()));
}

TEST_F(ShortcutDialogTest, StatementsAreInsertedAtTheCaret)
{
    EXPECT_EQ(StatementText(TStatement::ShowMessage, "Hello", kEngineVBScript),
              "\r\nstrv = \"Hello\"\r\nApp.ShowMessage(strv)\r\n");
    EXPECT_EQ(StatementText(TStatement::Execute, "C:\\a b\\x.exe", kEngineVBScript),
              "\r\napp_name = \"C:\\a b\\x.exe\"\r\nApp.Execute(app_name)\r\n");
    EXPECT_EQ(StatementText(TStatement::SendString, "{CONTROL}(s)", kEngineJScript),
              "\r\nkeys_to_enter = \"{CONTROL}(s)\"\r\nApp.SendKeys(keys_to_enter)\r\n");

    TShortcutDialog d(services);
    d.typeCombo->setCurrentIndex(2);
    d.scriptEdit->setPlainText(QStringLiteral("AB"));
    QTextCursor c = d.scriptEdit->textCursor();
    c.setPosition(1);
    d.scriptEdit->setTextCursor(c);
    std::string caption, prompt;
    script.Then<QInputDialog>([&](QInputDialog &box) {
        caption = box.windowTitle().toStdString();
        prompt = box.labelText().toStdString();
        box.setTextValue(QStringLiteral("Hello"));
        box.accept();
    });
    d.statementMenu->actions()[0]->trigger(); // ShowMessage
    EXPECT_EQ(caption, "ShowMessage");
    EXPECT_EQ(prompt, "Enter the Message you want to display");
    EXPECT_EQ(d.scriptEdit->toPlainText(), "A\nstrv = \"Hello\"\nApp.ShowMessage(strv)\nB");

    // A blank value and a cancelled box insert nothing.
    d.scriptEdit->setPlainText(QStringLiteral("AB"));
    script.Then<QInputDialog>([&](QInputDialog &box) {
        prompt = box.labelText().toStdString();
        caption = box.windowTitle().toStdString();
        box.setTextValue(QStringLiteral("   "));
        box.accept();
    });
    d.statementMenu->actions()[1]->trigger(); // Execute
    EXPECT_EQ(caption, "ShowMessage");
    EXPECT_EQ(prompt, "Enter the program ( with full path) you want to execute");
    script.Then<QInputDialog>([](QInputDialog &box) { box.reject(); });
    d.statementMenu->actions()[1]->trigger();
    EXPECT_EQ(d.scriptEdit->toPlainText(), "AB");

    // SendString takes the composer's text, and only when it closes with Insert.
    d.scriptEdit->selectAll();
    script.Then<TKeySequenceComposer>([](TKeySequenceComposer &t) {
        t.keyModeButton->click();
        t.charEdit->setText(QStringLiteral("s"));
        t.controlBox->setChecked(true);
        t.insertButton->click();
    });
    d.statementMenu->actions()[2]->trigger();
    EXPECT_EQ(d.scriptEdit->toPlainText(), "\nkeys_to_enter = \"{CONTROL}(s)\"\nApp.SendKeys(keys_to_enter)\n");
    script.Then<TKeySequenceComposer>([](TKeySequenceComposer &t) { t.cancelButton->click(); });
    d.statementMenu->actions()[2]->trigger();
    EXPECT_EQ(d.scriptEdit->toPlainText(), "\nkeys_to_enter = \"{CONTROL}(s)\"\nApp.SendKeys(keys_to_enter)\n");
}

// What Insert Command writes is a statement of the chosen language that passes the
// value, as entered, to App: run by the engines as the Test button runs a script.
TEST_F(ShortcutDialogTest, InsertedStatementsPassTheValueAsEnteredInEitherLanguage)
{
    const char *const values[] = {"Say \"hi\" now",    "\"",        "\"\"",       "C:\\dir\\new\\x.exe",
                                  "50% ' \\\" & vbCr", "a\nb\r\nc", "caf\xc3\xa9"};
    for (const int engine : {kEngineVBScript, kEngineJScript}) {
        for (const char *value : values) {
            TShortcutDialog d(services);
            d.typeCombo->setCurrentIndex(2);
            d.engineCombo->setCurrentIndex(engine);
            d.scriptEdit->setPlainText(QString::fromStdString(StatementText(TStatement::ShowMessage, value, engine) +
                                                              StatementText(TStatement::SendString, value, engine)));
            messages.Shown.clear();
            keys.Sent.clear();
            d.testButton->click();
            EXPECT_EQ(messages.Shown, std::vector<QString>{QString::fromUtf8(value)})
                << engine << " " << d.scriptEdit->toPlainText().toStdString();
            EXPECT_EQ(keys.Sent, std::vector<std::string>{value}) << engine;
        }
    }

    // Through the menu: the input box's text and the composer's keys, in JScript.
    TShortcutDialog d(services);
    d.typeCombo->setCurrentIndex(2);
    d.engineCombo->setCurrentIndex(kEngineJScript);
    d.scriptEdit->clear();
    script.Then<QInputDialog>([](QInputDialog &box) {
        box.setTextValue(QStringLiteral("Say \"hi\" now"));
        box.accept();
    });
    d.statementMenu->actions()[0]->trigger(); // ShowMessage
    script.Then<TKeySequenceComposer>([](TKeySequenceComposer &t) {
        t.charEdit->setText(QStringLiteral("a{b}+c%~\""));
        t.insertButton->click();
    });
    d.statementMenu->actions()[2]->trigger(); // SendString
    messages.Shown.clear();
    keys.Sent.clear();
    d.testButton->click();
    EXPECT_EQ(messages.Shown, std::vector<QString>{"Say \"hi\" now"}) << d.scriptEdit->toPlainText().toStdString();
    EXPECT_EQ(keys.Sent, std::vector<std::string>{"a{{}b{}}{+}c{%}{~}\""});
}

TEST_F(ShortcutDialogTest, TheKeyMenuInsertsKeyCodes)
{
    TShortcutDialog d(services);
    d.typeCombo->setCurrentIndex(1);
    auto submenu = [&](const char *title) -> QMenu * {
        for (QAction *a : d.keyMenu->actions())
            if (a->menu() && a->text() == QLatin1String(title)) return a->menu();
        return nullptr;
    };
    const char *titles[] = {"Special Keys", "Function Keys", "Navigation Keys", "Character Keys", "Utility Keys"};
    for (const char *t : titles) ASSERT_NE(submenu(t), nullptr) << t;
    EXPECT_EQ(submenu("Function Keys")->actions().size(), 12);
    EXPECT_EQ(submenu("Navigation Keys")->actions().size(), 9);
    EXPECT_EQ(submenu("Utility Keys")->actions().last()->text(), "{BREAK}");

    QMenu *special = submenu("Special Keys");
    special->actions()[0]->trigger(); // Shift Key
    special->actions()[3]->trigger(); // {CAPSLOCK}
    QAction *home = submenu("Navigation Keys")->actions()[0];
    home->setText(QStringLiteral("{&HOME}")); // as a desktop's accelerators may make it
    home->trigger();
    submenu("Function Keys")->actions()[11]->trigger();
    EXPECT_EQ(d.scriptEdit->toPlainText(), "{SHIFT}{CAPSLOCK}{HOME}{F12}");

    script.Then<TKeySequenceComposer>([](TKeySequenceComposer &t) {
        t.charEdit->setText(QStringLiteral("Dear Ann (~)"));
        t.insertButton->click(); // plain text: no question about the special keys
    });
    d.keyMenu->actions().last()->trigger();
    EXPECT_EQ(d.scriptEdit->toPlainText(), "{SHIFT}{CAPSLOCK}{HOME}{F12}Dear Ann {(}{~}{)}");
}

TEST_F(ShortcutDialogTest, TestingAProgram)
{
    shell.Answer = kStartFileNotFound;
    shell.Answers = {{"gedit", kStartStarted}};
    internal.Answer = kStartActionRan;
    struct Case {
        const char *program;
        const char *parameter;
        TStartResult result;
        const char *box; // the message shown, if any
    };
    const Case cases[] = {
        {"gedit", "a.txt", kStartStarted, nullptr},
        // Alternatives go whole to the desktop, which cannot start that.
        {"notepad|wordpad", "", kStartFileNotFound, "Error executing the program.\n\nError Msg :\nfile not found"},
        {" Internal:Quorvane_Options", "", kStartActionRan, "Internal Commands cannot be tested from this dialog"},
        {"internal:Open_DESKTOP", "", kStartActionRan, nullptr},
        {"   ", "", kStartActionRan, "Please select a program name"},
    };
    TShortcutDialog d(services);
    for (const Case &c : cases) {
        d.programEdit->setText(QString::fromLatin1(c.program));
        d.parameterEdit->setText(QString::fromLatin1(c.parameter));
        script.Texts.clear();
        if (c.box) script.Box(QMessageBox::Ok);
        EXPECT_EQ(d.TestProgram(), c.result) << c.program;
        EXPECT_EQ(script.Texts, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.program;
    }
    EXPECT_EQ(shell.Calls,
              (std::vector<std::pair<std::string, std::string>>{{"gedit", "a.txt"}, {"notepad|wordpad", ""}}));
    EXPECT_EQ(internal.Names, std::vector<std::string>{"internal:Open_DESKTOP"});
    EXPECT_TRUE(form.Operations.empty());

    // An internal command that fails reports the start result's text.
    internal.Answer = kStartFailed;
    d.programEdit->setText(QStringLiteral("Internal:Empty_RecycleBin"));
    script.Box(QMessageBox::Ok);
    d.testButton->click();
    EXPECT_EQ(script.Texts.back(), "Error executing the program.\n\nError Msg :\nfailed Execution");

    // Why it failed, when the failing layer says so, as the launcher reports it.
    internal.Reason = "none of its programs is installed (gnome-control-center, systemsettings)";
    d.programEdit->setText(QStringLiteral("Internal:Open_Control_Panel"));
    script.Box(QMessageBox::Ok);
    d.testButton->click();
    EXPECT_EQ(script.Texts.back(), "Error executing the program.\n\nError Msg :\nnone of its programs is installed "
                                   "(gnome-control-center, systemsettings)");
}

TEST_F(ShortcutDialogTest, TestingAScriptShowsItsErrorAndPutsTheCaretOnItsLine)
{
    TShortcutDialog d(services);
    d.typeCombo->setCurrentIndex(2);
    d.engineCombo->setCurrentIndex(0);
    d.scriptEdit->setPlainText(QStringLiteral("x = 1\nIf x = Then\nEnd If\nApp.ShowMessage \"ran\""));
    d.testButton->click();
    ASSERT_EQ(messages.Shown.size(), 1u);
    const std::string shown = messages.Shown[0].toStdString();
    EXPECT_EQ(shown.rfind("Error : ", 0), 0u) << shown;
    EXPECT_NE(shown.find("\r\nLine : 2 Column: "), std::string::npos) << shown; // counted from 1
    EXPECT_NE(shown.find("\r\nSource: If x = Then"), std::string::npos) << shown;
    EXPECT_EQ(d.focusWidget(), d.scriptEdit);
    EXPECT_EQ(d.scriptEdit->textCursor().blockNumber(), 1);
    EXPECT_EQ(d.scriptEdit->textCursor().positionInBlock(), 0);

    // A working script in JScript reaches App.
    messages.Shown.clear();
    d.engineCombo->setCurrentIndex(1);
    d.scriptEdit->setPlainText(QStringLiteral("App.ShowMessage(\"hi\");\nApp.SendKeys(\"ab\");"));
    d.testButton->click();
    EXPECT_EQ(messages.Shown, std::vector<QString>{"hi"});
    EXPECT_EQ(keys.Sent, std::vector<std::string>{"ab"});

    // An empty script is said to be empty, and runs (doing nothing).
    d.scriptEdit->setPlainText(QStringLiteral(" \n"));
    script.Box(QMessageBox::Ok);
    d.testButton->click();
    EXPECT_EQ(script.Texts, std::vector<std::string>{"Script should not be empty"});
    EXPECT_EQ(messages.Shown, std::vector<QString>{"hi"});
}

TEST_F(ShortcutDialogTest, SelectAndBuiltInFillTheProgram)
{
    TraceRecorder traces;
    const std::string program = home.write("bin/tool", "#!/bin/sh\n", true);
    TShortcutDialog d(services);
    // With no program yet, the picker starts among the user's documents (the home folder
    // when there is no documents folder); its caption says what it picks.
    QString title, folder;
    auto look = [&](QFileDialog &box) {
        title = box.windowTitle();
        folder = box.directory().absolutePath();
        box.reject();
    };
    script.Then<QFileDialog>(look);
    d.browseButton->click();
    EXPECT_EQ(title, "Select the Program or Document to Open");
    EXPECT_EQ(folder.toStdString(), home.str());
    script.File(program);
    d.browseButton->click();
    EXPECT_EQ(d.programEdit->text().toStdString(), program);
    EXPECT_TRUE(traces.Has("In onBrowseClicked - File Selected " + program));
    // Then at the program chosen.
    script.Then<QFileDialog>(look);
    d.browseButton->click();
    EXPECT_EQ(folder.toStdString(), home.str() + "/bin");
    EXPECT_EQ(d.programEdit->text().toStdString(), program);

    script.Then<TInternalCommandPicker>([](TInternalCommandPicker &picker) {
        QTreeWidgetItem *node = picker.commandTree->topLevelItem(0)->child(0);
        picker.commandTree->setCurrentItem(node);
        picker.okButton->click();
    });
    d.builtInButton->click();
    EXPECT_EQ(d.programEdit->text().left(9), "Internal:");
    EXPECT_TRUE(traces.Has("In onBuiltInClicked - File Selected " + d.programEdit->text().toStdString()));
    // Cancelled: unchanged.
    const QString chosen = d.programEdit->text();
    script.Then<TInternalCommandPicker>([](TInternalCommandPicker &picker) { picker.cancelButton->click(); });
    d.builtInButton->click();
    EXPECT_EQ(d.programEdit->text(), chosen);
}

TEST_F(ShortcutDialogTest, FocusLeavesTheTypeBoxForTheProgramAndTheParametersForTest)
{
    TShortcutDialog d(services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Leaving the type box (here by a click elsewhere) while "Program" is chosen.
    d.typeCombo->setFocus(Qt::TabFocusReason);
    d.wordEdit->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == d.programEdit; }, 2000));
    d.parameterEdit->setFocus(Qt::TabFocusReason);
    d.wordEdit->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == d.testButton; }, 2000));
    // With "Text" chosen, leaving the type box goes where the user went.
    d.typeCombo->setCurrentIndex(1);
    d.typeCombo->setFocus(Qt::TabFocusReason);
    d.wordEdit->setFocus(Qt::MouseFocusReason);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::focusWidget(), d.wordEdit);
    d.reject();
}

// Real ink and the real recognizer: the word written on the panel goes into the field
// one second after the pen was lifted.
TEST_F(ShortcutDialogTest, TheInkPanelPutsTheWrittenWordIntoTheField)
{
    static TInkRecognizers recognizers;
    ASSERT_GT(recognizers.Count(), 0) << "Tesseract or its English data is missing";
    services.Recognizers = &recognizers;
    TShortcutDialog d(services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.wordEdit->setText(QStringLiteral("old"));
    QTest::mousePress(d.writingArea, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseRelease(d.writingArea, Qt::LeftButton, {}, QPoint(6, 6)); // the pen lifted
    EXPECT_TRUE(d.penRestTimer->isActive());
    EXPECT_EQ(d.penRestTimer->interval(), 1000);
    QTest::mousePress(d.writingArea, Qt::LeftButton, {}, QPoint(6, 6)); // down again: the count stops
    EXPECT_FALSE(d.penRestTimer->isActive());
    QTest::mouseRelease(d.writingArea, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(d.penRestTimer->isActive());
    // The word's ink in place of the taps.
    d.InkCollector().Ink().Clear();
    for (const auto &s : ReadInkMLFile(QV_TEST_DATA_DIR "/ink/mail-printed.inkml")) d.InkCollector().Ink().AddStroke(s);
    EXPECT_TRUE(WaitUntil([&] { return d.wordEdit->text() != "old"; }, 15000));
    EXPECT_EQ(d.wordEdit->text().toLower(), "mail");
    EXPECT_EQ(d.InkCollector().Ink().StrokeCount(), 0); // cleared
}

TEST_F(ShortcutDialogTest, TheInkWrittenOnThePanelIsKeptAsSamplesOfTheWordConfirmed)
{
    static TInkRecognizers recognizers;
    ASSERT_GT(recognizers.Count(), 0);
    services.Recognizers = &recognizers;
    const std::string samples = home.str() + "/.config/Quorvane/InkSamples";
    const TInkStrokeList ink = ReadInkMLFile(QV_TEST_DATA_DIR "/ink/mail-printed.inkml");
    auto write = [&](TShortcutDialog &d) {
        for (const auto &s : ink) d.InkCollector().Ink().AddStroke(s);
        d.onPenRested();
    };
    EXPECT_NE(TShortcutDialog(services).inkKeptLabel->text().indexOf(QStringLiteral("kept")), -1);

    // Cancelled: nothing is kept.
    onDialog([&](TShortcutDialog &d) {
        write(d);
        d.cancelButton->click();
    });
    auto record = TShortcut::CreateNew("", TProgramType::ptUnknown, "");
    EXPECT_FALSE(TShortcutDialog(services).ShowModalAndAdd(*record, list));
    EXPECT_TRUE(TInkSampleStore(samples).Words().empty());

    // Confirmed: each writing is kept under the word as it stands at Ok, typed over or not.
    onDialog([&](TShortcutDialog &d) {
        write(d);
        write(d);
        d.wordEdit->setText(QStringLiteral("Post"));
        d.programEdit->setText(QStringLiteral("thunderbird"));
        d.okButton->click();
    });
    EXPECT_TRUE(TShortcutDialog(services).ShowModalAndAdd(*record, list));
    EXPECT_EQ(TInkSampleStore(samples).Words(), (std::vector<std::pair<std::string, int>>{{"post", 2}}));
}

TEST_F(ShortcutDialogTest, WithoutRecognizersThePanelDoesNothing)
{
    TempDir empty;
    env.set("TESSDATA_PREFIX", empty.str());
    env.set("QV_TRAJECTORY_WEIGHTS", empty.str() + "/none.qvw");
    TInkRecognizers none;
    services.Recognizers = &none;
    TShortcutDialog d(services);
    d.InkCollector().Ink().AddStroke(TInkStroke{});
    d.wordEdit->setText(QStringLiteral("kept"));
    d.onPenRested();
    EXPECT_EQ(d.wordEdit->text(), "kept");
    EXPECT_EQ(d.InkCollector().Ink().StrokeCount(), 1);
}

} // namespace
