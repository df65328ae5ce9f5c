// The add/edit dialog, offscreen, driven through its modal runs.
#include "editor/FAddEditProgram.h"

#include "common/Doubles.h"
#include "common/EventLoop.h"
#include "common/ModalScript.h"
#include "common/TempDir.h"
#include "common/TraceRecorder.h"
#include "editor/FAdvancedText.h"
#include "exec/FInternalCommands.h"
#include "ink/InkML.h"
#include "ink/TInkCollector.h"
#include "ink/TInkRecognizers.h"
#include "store/UCmdProfiles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

namespace {

struct AddEditTest : ::testing::Test {
    TempDir home;
    ScopedEnv env;
    TShellDouble shell;
    TInternalCommandsDouble internal;
    TScriptMessagesDouble messages;
    TKeySenderDouble keys;
    TMainFormDouble form;
    TEditorServices services;
    TProgramProfileList list;
    ModalScript script;

    void SetUp() override
    {
        env.set("HOME", home.str());
        env.set("XDG_CONFIG_HOME", home.str() + "/.config");
        services.Shell = &shell;
        services.Internal = &internal;
        services.Script.Messages = &messages;
        services.Script.Keys = &keys;
        services.Script.MainForm = &form;
    }
    void TearDown() override
    {
        EXPECT_TRUE(script.Done()) << script.Pending() << " steps did not run";
        for (const auto &u : script.Unexpected) ADD_FAILURE() << "unexpected " << u;
    }
    TProgramProfile &add(const std::string &word, TProgramType type, const std::string &program = "prog")
    {
        auto p = TProgramProfile::CreateNew(program, type, "");
        p->HeaderName = word;
        if (type != TProgramType::ptProcess) p->Script = {"line"};
        return *list.Items(list.Add(std::move(p)));
    }
    // The next step acting on the dialog.
    void onDialog(std::function<void(TFrmAddEditProgram &)> act) { script.Then<TFrmAddEditProgram>(std::move(act)); }
};

QWidget *focusOf(QWidget &w) { return w.focusWidget(); }

TEST_F(AddEditTest, ValidationOrderMessagesAndFocus)
{
    add("Mail", TProgramType::ptProcess);
    struct Step {
        std::function<void(TFrmAddEditProgram &)> fill;
        const char *message;
        std::function<QWidget *(TFrmAddEditProgram &)> focus;
    };
    const std::vector<Step> steps = {
        {[](TFrmAddEditProgram &d) { d.txtShortcut->setText(QStringLiteral("  ")); }, "Please enter a valid shortcut",
         [](TFrmAddEditProgram &d) { return d.txtShortcut; }},
        // Compared trimmed and without regard to letter case.
        {[](TFrmAddEditProgram &d) { d.txtShortcut->setText(QStringLiteral(" mAIL ")); },
         "Another Short with this already exists.\nPlease choose another one.",
         [](TFrmAddEditProgram &d) { return d.txtShortcut; }},
        {[](TFrmAddEditProgram &d) {
             d.txtShortcut->setText(QStringLiteral(" notes "));
             d.cbProgramType->setCurrentIndex(1);
             d.txtScript->setPlainText(QStringLiteral(" \n "));
         },
         "Text is Empty", [](TFrmAddEditProgram &d) { return d.txtScript; }},
        {[](TFrmAddEditProgram &d) { d.cbProgramType->setCurrentIndex(2); }, "Script is Empty",
         [](TFrmAddEditProgram &d) { return d.txtScript; }},
        {[](TFrmAddEditProgram &d) {
             d.cbProgramType->setCurrentIndex(0);
             d.txtProgram->setText(QStringLiteral("   "));
         },
         "Please select a valid program", [](TFrmAddEditProgram &d) { return d.txtProgram; }},
    };
    std::vector<std::string> focused;
    for (const Step &s : steps) {
        onDialog([s](TFrmAddEditProgram &d) {
            s.fill(d);
            d.btOk->click();
        });
        script.Box(QMessageBox::Ok);
        onDialog([s, &focused](TFrmAddEditProgram &d) {
            focused.push_back(focusOf(d) == s.focus(d) ? "ok" : "wrong focus after " + std::string(s.message));
        });
    }
    onDialog([](TFrmAddEditProgram &d) {
        d.txtProgram->setText(QStringLiteral("gedit"));
        d.btOk->click();
    });
    auto record = TProgramProfile::CreateNew("", TProgramType::ptUnknown, "");
    TFrmAddEditProgram dialog(services);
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

TEST_F(AddEditTest, AnEditedShortcutKeepsItsOwnWordButTakesNoOther)
{
    TProgramProfile &mail = add("mail", TProgramType::ptProcess, "thunderbird");
    add("notes", TProgramType::ptProcess);
    onDialog([](TFrmAddEditProgram &d) { d.btOk->click(); });
    {
        TFrmAddEditProgram dialog(services);
        EXPECT_TRUE(dialog.ShowModalAndEdit(mail, list));
        EXPECT_EQ(dialog.windowTitle(), "Edit Shortcut - Quorvane");
        EXPECT_EQ(dialog.EditIndex, 0);
    }
    EXPECT_EQ(mail.ProgramName, "thunderbird");
    EXPECT_FALSE(mail.Enabled); // an edit leaves it as it was

    onDialog([](TFrmAddEditProgram &d) {
        d.txtShortcut->setText(QStringLiteral("NOTES"));
        d.btOk->click();
    });
    script.Box(QMessageBox::Ok);
    onDialog([](TFrmAddEditProgram &d) { d.btCancel->click(); });
    TFrmAddEditProgram dialog(services);
    EXPECT_FALSE(dialog.ShowModalAndEdit(mail, list));
    EXPECT_EQ(mail.HeaderName, "mail"); // cancelled: untouched
}

TEST_F(AddEditTest, WriteBackPerTypeAndTheTypeSwitchingTable)
{
    // A Script shortcut in JScript switched to Text keeps its memo and its ScriptType.
    TProgramProfile &script1 = add("hello", TProgramType::ptScript);
    script1.Script = {"App.ShowMessage(\"a\");", "App.ShowMessage(\"b\");"};
    script1.ScriptType = 1;
    script1.ProgramName = "left over";
    struct Row {
        int index;
        QWidget *page;
        bool test, engine, insertCommand, insertKeys;
    };
    std::vector<std::string> problems;
    onDialog([&](TFrmAddEditProgram &d) {
        EXPECT_EQ(d.cbProgramType->currentIndex(), 2);
        EXPECT_EQ(d.cbEngine->currentIndex(), 1);
        const Row rows[] = {{0, d.pgProgram, true, false, false, false},
                            {1, d.pgScript, false, false, false, true},
                            {2, d.pgScript, true, true, true, false}};
        for (const Row &r : rows) {
            d.cbProgramType->setCurrentIndex(r.index);
            if (d.Notebook1->currentWidget() != r.page || d.btTest->isHidden() == r.test ||
                d.cbEngine->isHidden() == r.engine || d.btInsertCommand->isHidden() == r.insertCommand ||
                d.btInsertKeyStroke->isHidden() == r.insertKeys)
                problems.push_back("row " + std::to_string(r.index));
        }
        d.cbProgramType->setCurrentIndex(1);
        d.btOk->click();
    });
    TFrmAddEditProgram dialog(services);
    ASSERT_TRUE(dialog.ShowModalAndEdit(script1, list));
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(script1.ProgramType, TProgramType::ptText);
    EXPECT_EQ(script1.Script, (std::vector<std::string>{"App.ShowMessage(\"a\");", "App.ShowMessage(\"b\");"}));
    EXPECT_EQ(script1.ScriptType, 1);
    EXPECT_EQ(script1.ProgramName, "");
    EXPECT_EQ(dialog.CurrentType, 2);

    // Text to Program: the script goes, the program fields are taken as typed.
    onDialog([](TFrmAddEditProgram &d) {
        d.cbProgramType->setCurrentIndex(0);
        d.txtProgram->setText(QStringLiteral(" gimp|GIMP "));
        d.txtParameter->setText(QStringLiteral(" --new "));
        d.btOk->click();
    });
    TFrmAddEditProgram again(services);
    ASSERT_TRUE(again.ShowModalAndEdit(script1, list));
    EXPECT_EQ(script1.ProgramType, TProgramType::ptProcess);
    EXPECT_EQ(script1.ProgramName, " gimp|GIMP ");
    EXPECT_EQ(script1.Parameter, " --new ");
    EXPECT_TRUE(script1.Script.empty());

    // Program to Script: engine from the box, program fields cleared.
    onDialog([](TFrmAddEditProgram &d) {
        EXPECT_EQ(d.txtProgram->text(), " gimp|GIMP ");
        d.cbProgramType->setCurrentIndex(2);
        d.cbEngine->setCurrentIndex(0);
        d.txtScript->setPlainText(QStringLiteral("x = 1\nApp.ShowMessage x"));
        d.btOk->click();
    });
    TFrmAddEditProgram third(services);
    ASSERT_TRUE(third.ShowModalAndEdit(script1, list));
    EXPECT_EQ(script1.ProgramType, TProgramType::ptScript);
    EXPECT_EQ(script1.ScriptType, 0);
    EXPECT_EQ(script1.Script, (std::vector<std::string>{"x = 1", "App.ShowMessage x"}));
    EXPECT_EQ(script1.ProgramName, "");
    EXPECT_EQ(script1.Parameter, "");
}

TEST_F(AddEditTest, AddPresetsAndTraces)
{
    TraceRecorder traces;
    const std::pair<TProgramType, int> presets[] = {
        {TProgramType::ptUnknown, 0}, {TProgramType::ptProcess, 0}, {TProgramType::ptText, 1}, {TProgramType::ptScript, 2}};
    for (const auto &[type, index] : presets) {
        int shown = -1;
        onDialog([&shown](TFrmAddEditProgram &d) {
            shown = d.cbProgramType->currentIndex();
            d.btCancel->click();
        });
        auto record = TProgramProfile::CreateNew("", type, "");
        TFrmAddEditProgram dialog(services);
        EXPECT_FALSE(dialog.ShowModalAndAdd(*record, list));
        EXPECT_EQ(shown, index);
    }
    EXPECT_TRUE(traces.Has("In ShowModalAndAdd"));
    EXPECT_TRUE(traces.Has("ShowModalAndAdd Cancelled"));
    EXPECT_TRUE(traces.Has("In SetUIForProcessType - Item Selected 0"));
    EXPECT_TRUE(traces.Has("In cbxProfileTypeChange - Item Selected 2"));

    onDialog([](TFrmAddEditProgram &d) {
        d.txtShortcut->setText(QStringLiteral("hi"));
        d.cbProgramType->setCurrentIndex(1);
        d.txtScript->setPlainText(QStringLiteral("Hello{ENTER}"));
        d.btOk->click();
    });
    auto record = TProgramProfile::CreateNew("", TProgramType::ptUnknown, "");
    TFrmAddEditProgram dialog(services);
    ASSERT_TRUE(dialog.ShowModalAndAdd(*record, list));
    EXPECT_TRUE(traces.Has("ShowModalAndAdd - Item Added - " + record->InfoString()));
}

TEST_F(AddEditTest, StatementsAreInsertedAtTheCaret)
{
    EXPECT_EQ(StatementText(TStatement::ShowMessage, "Hello"), "\r\nstrv = \"Hello\"\r\nApp.ShowMessage(strv)\r\n");
    EXPECT_EQ(StatementText(TStatement::Execute, "C:\\a b\\x.exe"),
              "\r\napp_name = \"C:\\a b\\x.exe\"\r\nApp.Execute(app_name)\r\n");
    EXPECT_EQ(StatementText(TStatement::SendString, "{CONTROL}(s)"),
              "\r\nkeys_to_enter = \"{CONTROL}(s)\"\r\nApp.SendKeys(keys_to_enter)\r\n");

    TFrmAddEditProgram d(services);
    d.cbProgramType->setCurrentIndex(2);
    d.txtScript->setPlainText(QStringLiteral("AB"));
    QTextCursor c = d.txtScript->textCursor();
    c.setPosition(1);
    d.txtScript->setTextCursor(c);
    std::string caption, prompt;
    script.Then<QInputDialog>([&](QInputDialog &box) {
        caption = box.windowTitle().toStdString();
        prompt = box.labelText().toStdString();
        box.setTextValue(QStringLiteral("Hello"));
        box.accept();
    });
    d.pmCommands->actions()[0]->trigger(); // ShowMessage
    EXPECT_EQ(caption, "ShowMessage");
    EXPECT_EQ(prompt, "Enter the Message you want to display");
    EXPECT_EQ(d.txtScript->toPlainText(), "A\nstrv = \"Hello\"\nApp.ShowMessage(strv)\nB");

    // A blank value and a cancelled box insert nothing.
    d.txtScript->setPlainText(QStringLiteral("AB"));
    script.Then<QInputDialog>([&](QInputDialog &box) {
        prompt = box.labelText().toStdString();
        caption = box.windowTitle().toStdString();
        box.setTextValue(QStringLiteral("   "));
        box.accept();
    });
    d.pmCommands->actions()[1]->trigger(); // Execute
    EXPECT_EQ(caption, "ShowMessage");
    EXPECT_EQ(prompt, "Enter the program ( with full path) you want to execute");
    script.Then<QInputDialog>([](QInputDialog &box) { box.reject(); });
    d.pmCommands->actions()[1]->trigger();
    EXPECT_EQ(d.txtScript->toPlainText(), "AB");

    // SendString takes the composer's text, and only when it closes with Insert.
    d.txtScript->selectAll();
    script.Then<TFrmAdvancedText>([](TFrmAdvancedText &t) {
        t.rbShortcutKey->click();
        t.txtChar->setText(QStringLiteral("s"));
        t.cbControl->setChecked(true);
        t.Button2->click();
    });
    d.pmCommands->actions()[2]->trigger();
    EXPECT_EQ(d.txtScript->toPlainText(), "\nkeys_to_enter = \"{CONTROL}(s)\"\nApp.SendKeys(keys_to_enter)\n");
    script.Then<TFrmAdvancedText>([](TFrmAdvancedText &t) { t.Button1->click(); });
    d.pmCommands->actions()[2]->trigger();
    EXPECT_EQ(d.txtScript->toPlainText(), "\nkeys_to_enter = \"{CONTROL}(s)\"\nApp.SendKeys(keys_to_enter)\n");
}

TEST_F(AddEditTest, TheKeyMenuInsertsKeyCodes)
{
    TFrmAddEditProgram d(services);
    d.cbProgramType->setCurrentIndex(1);
    auto submenu = [&](const char *title) -> QMenu * {
        for (QAction *a : d.pmKeys->actions())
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
    EXPECT_EQ(d.txtScript->toPlainText(), "{SHIFT}{CAPSLOCK}{HOME}{F12}");

    script.Then<TFrmAdvancedText>([](TFrmAdvancedText &t) {
        t.txtChar->setText(QStringLiteral("Dear Ann"));
        t.Button2->click();
    });
    script.Box(QMessageBox::Yes); // none of the special keys
    d.pmKeys->actions().last()->trigger();
    EXPECT_EQ(d.txtScript->toPlainText(), "{SHIFT}{CAPSLOCK}{HOME}{F12}Dear Ann");
}

TEST_F(AddEditTest, TestingAProgram)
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
    TFrmAddEditProgram d(services);
    for (const Case &c : cases) {
        d.txtProgram->setText(QString::fromLatin1(c.program));
        d.txtParameter->setText(QString::fromLatin1(c.parameter));
        script.Texts.clear();
        if (c.box) script.Box(QMessageBox::Ok);
        EXPECT_EQ(d.TestProgram(), c.result) << c.program;
        EXPECT_EQ(script.Texts, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.program;
    }
    EXPECT_EQ(shell.Calls, (std::vector<std::pair<std::string, std::string>>{{"gedit", "a.txt"}, {"notepad|wordpad", ""}}));
    EXPECT_EQ(internal.Names, std::vector<std::string>{"internal:Open_DESKTOP"});
    EXPECT_TRUE(form.Operations.empty());

    // An internal command that fails reports the start result's text.
    internal.Answer = kStartFailed;
    d.txtProgram->setText(QStringLiteral("Internal:Empty_RecycleBin"));
    script.Box(QMessageBox::Ok);
    d.btTest->click();
    EXPECT_EQ(script.Texts.back(), "Error executing the program.\n\nError Msg :\nfailed Execution");
}

TEST_F(AddEditTest, TestingAScriptShowsItsErrorAndPutsTheCaretOnItsLine)
{
    TFrmAddEditProgram d(services);
    d.cbProgramType->setCurrentIndex(2);
    d.cbEngine->setCurrentIndex(0);
    d.txtScript->setPlainText(QStringLiteral("x = 1\nIf x = Then\nEnd If\nApp.ShowMessage \"ran\""));
    d.btTest->click();
    ASSERT_EQ(messages.Shown.size(), 1u);
    const std::string shown = messages.Shown[0].toStdString();
    EXPECT_EQ(shown.rfind("Error : ", 0), 0u) << shown;
    EXPECT_NE(shown.find("\r\nLine : 1 Column: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\nSource: If x = Then"), std::string::npos) << shown;
    EXPECT_EQ(d.focusWidget(), d.txtScript);
    EXPECT_EQ(d.txtScript->textCursor().blockNumber(), 1);
    EXPECT_EQ(d.txtScript->textCursor().positionInBlock(), 0);

    // A working script in JScript reaches App.
    messages.Shown.clear();
    d.cbEngine->setCurrentIndex(1);
    d.txtScript->setPlainText(QStringLiteral("App.ShowMessage(\"hi\");\nApp.SendKeys(\"ab\");"));
    d.btTest->click();
    EXPECT_EQ(messages.Shown, std::vector<QString>{"hi"});
    EXPECT_EQ(keys.Sent, std::vector<std::string>{"ab"});

    // An empty script is said to be empty, and runs (doing nothing).
    d.txtScript->setPlainText(QStringLiteral(" \n"));
    script.Box(QMessageBox::Ok);
    d.btTest->click();
    EXPECT_EQ(script.Texts, std::vector<std::string>{"Script should not be empty"});
    EXPECT_EQ(messages.Shown, std::vector<QString>{"hi"});
}

TEST_F(AddEditTest, SelectAndBuiltInFillTheProgram)
{
    TraceRecorder traces;
    const std::string program = home.write("bin/tool", "#!/bin/sh\n", true);
    TFrmAddEditProgram d(services);
    script.File(program);
    d.btSelect->click();
    EXPECT_EQ(d.txtProgram->text().toStdString(), program);
    EXPECT_TRUE(traces.Has("In btSelectFileClick - File Selected " + program));
    script.File("");
    d.btSelect->click();
    EXPECT_EQ(d.txtProgram->text().toStdString(), program);

    script.Then<TFrmInternalCommand>([](TFrmInternalCommand &picker) {
        QTreeWidgetItem *node = picker.TreeView1->topLevelItem(0)->child(0);
        picker.TreeView1->setCurrentItem(node);
        picker.btOk->click();
    });
    d.btBuildIn->click();
    EXPECT_EQ(d.txtProgram->text().left(9), "Internal:");
    EXPECT_TRUE(traces.Has("In btBuildInClick - File Selected " + d.txtProgram->text().toStdString()));
    // Cancelled: unchanged.
    const QString chosen = d.txtProgram->text();
    script.Then<TFrmInternalCommand>([](TFrmInternalCommand &picker) { picker.btCancel->click(); });
    d.btBuildIn->click();
    EXPECT_EQ(d.txtProgram->text(), chosen);
}

TEST_F(AddEditTest, FocusLeavesTheTypeBoxForTheProgramAndTheParametersForTest)
{
    TFrmAddEditProgram d(services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Leaving the type box (here by a click elsewhere) while "Program" is chosen.
    d.cbProgramType->setFocus(Qt::TabFocusReason);
    d.txtShortcut->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == d.txtProgram; }, 2000));
    d.txtParameter->setFocus(Qt::TabFocusReason);
    d.txtShortcut->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == d.btTest; }, 2000));
    // With "Text" chosen, leaving the type box goes where the user went.
    d.cbProgramType->setCurrentIndex(1);
    d.cbProgramType->setFocus(Qt::TabFocusReason);
    d.txtShortcut->setFocus(Qt::MouseFocusReason);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::focusWidget(), d.txtShortcut);
    d.reject();
}

// Real ink and the real recognizer: the word written on the panel goes into the field
// one second after the pen was lifted.
TEST_F(AddEditTest, TheInkPanelPutsTheWrittenWordIntoTheField)
{
    static TInkRecognizers recognizers;
    ASSERT_GT(recognizers.Count(), 0) << "Tesseract or its English data is missing";
    services.Recognizers = &recognizers;
    TFrmAddEditProgram d(services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.txtShortcut->setText(QStringLiteral("old"));
    QTest::mousePress(d.Panel1, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseRelease(d.Panel1, Qt::LeftButton, {}, QPoint(6, 6)); // the pen lifted
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_EQ(d.Timer1->interval(), 1000);
    QTest::mousePress(d.Panel1, Qt::LeftButton, {}, QPoint(6, 6)); // down again: the count stops
    EXPECT_FALSE(d.Timer1->isActive());
    QTest::mouseRelease(d.Panel1, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(d.Timer1->isActive());
    // The word's ink in place of the taps.
    d.InkCollector().Ink().Clear();
    for (const auto &s : ReadInkMLFile(QV_TEST_DATA_DIR "/ink/mail-printed.inkml")) d.InkCollector().Ink().AddStroke(s);
    EXPECT_TRUE(WaitUntil([&] { return d.txtShortcut->text() != "old"; }, 15000));
    EXPECT_EQ(d.txtShortcut->text().toLower(), "mail");
    EXPECT_EQ(d.InkCollector().Ink().StrokeCount(), 0); // cleared
}

TEST_F(AddEditTest, WithoutRecognizersThePanelDoesNothing)
{
    TempDir empty;
    env.set("TESSDATA_PREFIX", empty.str());
    env.set("QV_TRAJECTORY_WEIGHTS", empty.str() + "/none.qvw");
    TInkRecognizers none;
    services.Recognizers = &none;
    TFrmAddEditProgram d(services);
    d.InkCollector().Ink().AddStroke(TInkStroke{});
    d.txtShortcut->setText(QStringLiteral("kept"));
    d.Timer1Timer();
    EXPECT_EQ(d.txtShortcut->text(), "kept");
    EXPECT_EQ(d.InkCollector().Ink().StrokeCount(), 1);
}

} // namespace
