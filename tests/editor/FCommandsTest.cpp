// The shortcut editor, offscreen, on a user of its own.
#include "editor/FCommands.h"

#include "common/Doubles.h"
#include "common/EventLoop.h"
#include "common/ModalScript.h"
#include "common/TempDir.h"
#include "common/TraceRecorder.h"
#include "editor/FAddEditProgram.h"
#include "platform/ini/AtomicFile.h"
#include "settings/CommonPath.h"
#include "settings/FOptions.h"
#include "store/UCmdProfiles.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary HOME and config dir, so the shortcut and options files land
// there; the shell double records opened targets and the update hooks only count calls.
struct EditorTest : ::testing::Test {
    TempDir home;
    ScopedEnv env;
    TShellDouble shell;
    TEditorServices services;
    // dueAsked counts how often the editor asks whether a check is due, due is the answer it gets,
    // and updateChecks counts actual checks.
    int dueAsked = 0;
    bool due = false;
    int updateChecks = 0;
    ModalScript script;

    void SetUp() override
    {
        // The environment is set before any editor exists because tests write the shortcut file
        // and then construct the editor, which reads it.
        env.set("HOME", home.str());
        env.set("XDG_CONFIG_HOME", home.str() + "/.config");
        services.Shell = &shell;
        services.UpdateCheckDue = [this] {
            ++dueAsked;
            return due;
        };
        services.CheckForUpdates = [this](QWidget *) { ++updateChecks; };
    }
    void TearDown() override
    {
        // A test fails if queued dialog answers were left unused or if any dialog appeared that
        // was not scripted.
        EXPECT_TRUE(script.Done()) << script.Pending() << " steps did not run";
        for (const auto &u : script.Unexpected) ADD_FAILURE() << "unexpected " << u;
    }
    // Writes the shortcut file: (word, type, program) each.
    void writeShortcuts(const std::vector<std::tuple<std::string, TProgramType, std::string>> &items)
    {
        TProgramProfileList list;
        for (const auto &[word, type, program] : items) {
            auto p = TProgramProfile::CreateNew(program, type, "");
            p->HeaderName = word;
            // Only non-process shortcuts get a script, one line of the form "line <word>".
            if (type != TProgramType::ptProcess) p->Script = {"line " + word};
            list.Add(std::move(p));
        }
        ASSERT_TRUE(list.SaveToFile(ProfilesFilePath()));
    }
    // Reads one column of every child row of a group, in tree order.
    static std::vector<std::string> column(QTreeWidgetItem *group, int col)
    {
        std::vector<std::string> out;
        for (int i = 0; i < group->childCount(); ++i) out.push_back(group->child(i)->text(col).toStdString());
        return out;
    }
    static std::vector<bool> expanded(TFrmCommandEditor &e)
    {
        // Groups 0, 1 and 2 are Programs, Text and Scripts, as the empty-list test checks.
        return {e.GroupRow(0)->isExpanded(), e.GroupRow(1)->isExpanded(), e.GroupRow(2)->isExpanded()};
    }
};

// Only full paths are reduced to their file-name part, for example "C:\\Tools\\calc.exe" gives
// "calc.exe"; bare names, internal commands, composite strings, a bare drive and a path ending in
// a separator (empty file name) come back unchanged.
TEST(EditorHelpers, OperationColumn)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\Tools\\calc.exe", "calc.exe"},
        {"\\\\server\\share\\x.exe", "x.exe"},
        {"notepad", "notepad"},
        {"Internal:Open_DESKTOP", "Internal:Open_DESKTOP"},
        {"C:\\Tools\\", "C:\\Tools\\"}, // its file-name part is empty
        {"/usr/bin/gimp", "gimp"},
        {"/opt/tools/", "/opt/tools/"},
        {"gimp|/usr/bin/gimp", "gimp|/usr/bin/gimp"},
        {"c:", "c:"},
        {"", ""},
    };
    for (const auto &[program, shown] : cases) {
        TProgramProfile p;
        p.ProgramName = program;
        EXPECT_EQ(OperationText(p), shown) << program;
    }
    // The root alone does not count as a full path; "/x" does.
    EXPECT_FALSE(IsFullPath("/"));
    EXPECT_TRUE(IsFullPath("/x"));
}

TEST(EditorHelpers, ImportMessages)
{
    EXPECT_EQ(ImportMessage(true, 2, 2, ""), "Sucessfully Imported 2 or 2 items.");
    // Arguments are the total found, then the imported count: 5 and 3 give "2 Duplicates". The
    // strings are compared verbatim, spelling and separators included.
    EXPECT_EQ(ImportMessage(true, 5, 3, ""), "Items Imported Partially. 2 Duplicates found. \rImported Items : 3 of 5");
    EXPECT_EQ(ImportMessage(false, 0, 0, ""), "Import Failed. .");
}

TEST_F(EditorTest, TreeStatusAndControlsOfAnEmptyList)
{
    // TraceRecorder collects the trace lines written while it lives; the status line is traced
    // when it is set.
    TraceRecorder traces;
    TFrmCommandEditor e(services);
    EXPECT_EQ(e.windowTitle(), "Quorvane Editor");
    // Programs, Text and Script counts appear in that order, with the uneven spacing matched
    // exactly.
    EXPECT_EQ(e.StatusText(), "Programs - 0 Text -0 Script - 0");
    EXPECT_TRUE(traces.Has("Programs - 0 Text -0 Script - 0"));
    ASSERT_EQ(e.vtProcessList->topLevelItemCount(), 3);
    const char *groups[] = {"Programs", "Text", "Scripts"};
    for (int g = 0; g < 3; ++g) {
        QTreeWidgetItem *row = e.GroupRow(g);
        EXPECT_EQ(row->text(0), groups[g]);
        EXPECT_TRUE(row->font(0).bold());
        // An empty group holds one "No Items Found" row with an empty Operation cell.
        EXPECT_EQ(column(row, 0), std::vector<std::string>{"No Items Found"});
        EXPECT_EQ(column(row, 1), std::vector<std::string>{""});
        EXPECT_TRUE(row->child(0)->font(0).bold()); // a marker, as the groups
    }
    // Created with the Programs group expanded and focused; the others collapsed.
    EXPECT_EQ(expanded(e), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(e.vtProcessList->currentItem(), e.GroupRow(0));
    EXPECT_EQ(e.vtProcessList->headerItem()->text(0), "Shortcut");
    EXPECT_EQ(e.vtProcessList->headerItem()->text(1), "Operation");
    EXPECT_EQ(e.vtProcessList->columnWidth(0), 175);
    EXPECT_EQ(e.vtProcessList->columnWidth(1), 210);

    // Menus and toolbar.
    auto captions = [](const QList<QAction *> &actions) {
        std::vector<std::string> out;
        for (QAction *a : actions) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    };
    // The toolbar captions below differ from the menu captions for the same three operations.
    EXPECT_EQ(captions(e.MainMenu1->actions()), (std::vector<std::string>{"File", "Shortcut", "Help"}));
    EXPECT_EQ(captions(e.File1->actions()),
              (std::vector<std::string>{"Export Settings", "Import Settings", "-", "Options", "-", "Exit"}));
    EXPECT_EQ(captions(e.Shortcut1->actions()),
              (std::vector<std::string>{"Add a Shortcut", "Edit Selected Shortcut", "Delete Selected Shortcut"}));
    EXPECT_EQ(captions(e.Help1->actions()),
              (std::vector<std::string>{"Help", "-", "Check For Updates", "-", "About"}));
    EXPECT_EQ(captions(e.PopupMenu1->actions()),
              (std::vector<std::string>{"Edit Selected Shortcut", "Delete Selected Shortcut"}));
    EXPECT_EQ(captions(e.ToolBar1->actions()),
              (std::vector<std::string>{"Add Process Profile", "Edit Selected Process Profile",
                                        "Delete Selected Process Profile", "-", "Find", "-", "Expand All",
                                        "Collapse All", "-", "Help", "About"}));
    EXPECT_EQ(e.ToolBar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(e.Help1->actions()[2]->isVisible()); // Check For Updates
}

TEST_F(EditorTest, AMixedListWithItsOperationsAndStatus)
{
    // The ptUnknown entry gets no row, and the Programs count of 3 (calc, gimp, desk) shows it is
    // not counted either.
    writeShortcuts({{"calc", TProgramType::ptProcess, "C:\\Tools\\calc.exe"},
                    {"gimp", TProgramType::ptProcess, "/usr/bin/gimp"},
                    {"odd", TProgramType::ptUnknown, ""},
                    {"hello", TProgramType::ptScript, ""},
                    {"desk", TProgramType::ptProcess, "Internal:Open_DESKTOP"}});
    TFrmCommandEditor e(services);
    EXPECT_EQ(e.StatusText(), "Programs - 3 Text -0 Script - 1");
    EXPECT_EQ(column(e.GroupRow(0), 0), (std::vector<std::string>{"calc", "gimp", "desk"}));
    // The Operation column goes through OperationText: the Windows path is reduced, the bare and
    // internal names are kept.
    EXPECT_EQ(column(e.GroupRow(0), 1), (std::vector<std::string>{"calc.exe", "gimp", "Internal:Open_DESKTOP"}));
    EXPECT_EQ(column(e.GroupRow(1), 0), std::vector<std::string>{"No Items Found"});
    EXPECT_EQ(column(e.GroupRow(2), 0), std::vector<std::string>{"hello"});
    EXPECT_EQ(column(e.GroupRow(2), 1), std::vector<std::string>{""});
    // Real shortcut rows are not bold, unlike group and marker rows.
    EXPECT_FALSE(e.GroupRow(0)->child(0)->font(0).bold());
}

TEST_F(EditorTest, AddPresetsTheFocusedRowsType)
{
    writeShortcuts({{"hello", TProgramType::ptScript, ""}});
    TFrmCommandEditor e(services);
    using Pick = std::function<QTreeWidgetItem *(TFrmCommandEditor &)>;
    // Index 0 is Program, 1 Text, 2 Script: group rows and real shortcut rows pass on their
    // group's type, but the marker row under Text falls back to 0 like no row at all.
    const std::pair<Pick, int> cases[] = {
        {[](TFrmCommandEditor &x) { return x.GroupRow(2); }, 2},           // the Scripts group
        {[](TFrmCommandEditor &x) { return x.GroupRow(2)->child(0); }, 2}, // a Script shortcut
        {[](TFrmCommandEditor &x) { return x.GroupRow(1)->child(0); }, 0}, // "No Items Found" under Text
        {[](TFrmCommandEditor &x) { return x.GroupRow(1); }, 1},           // the Text group
        {[](TFrmCommandEditor &) { return nullptr; }, 0},                  // nothing focused
    };
    for (const auto &[pick, index] : cases) {
        e.vtProcessList->setCurrentItem(pick(e));
        int shown = -1;
        // The callback runs on the next add/edit dialog shown modally; it records the preset and
        // cancels, so the list stays the same across cases.
        script.Then<TFrmAddEditProgram>([&shown](TFrmAddEditProgram &d) {
            shown = d.cbProgramType->currentIndex();
            d.btCancel->click();
        });
        e.actAddProcessProfile->trigger();
        EXPECT_EQ(shown, index);
    }
    // A hidden editor, just created, presets Program: creation focuses the Programs group.
    TFrmCommandEditor hidden(services);
    int shown = -1;
    script.Then<TFrmAddEditProgram>([&shown](TFrmAddEditProgram &d) {
        shown = d.cbProgramType->currentIndex();
        d.btCancel->click();
    });
    hidden.actAddProcessProfile->trigger();
    EXPECT_EQ(shown, 0);
}

TEST_F(EditorTest, EditAndDeleteFollowTheFocusedRow)
{
    writeShortcuts({{"mail", TProgramType::ptProcess, "thunderbird"}});
    TFrmCommandEditor e(services);
    QTreeWidgetItem *mail = e.GroupRow(0)->child(0);
    e.vtProcessList->setCurrentItem(mail);
    EXPECT_TRUE(e.actEditSelectedProcessProfile->isEnabled());
    EXPECT_TRUE(e.actDeleteSelectedProcessProfile->isEnabled());
    // Group rows and marker rows both disable Edit and Delete.
    for (QTreeWidgetItem *row : {e.GroupRow(1), e.GroupRow(1)->child(0)}) {
        e.vtProcessList->setCurrentItem(row);
        EXPECT_FALSE(e.actEditSelectedProcessProfile->isEnabled());
        EXPECT_FALSE(e.actDeleteSelectedProcessProfile->isEnabled());
        EXPECT_FALSE(e.Shortcut1->actions()[1]->isEnabled()); // the menu item follows
        // Run anyway, they do nothing: no dialog, no question.
        e.actEditSelectedProcessProfileExecute();
        e.actDeleteSelectedProcessProfileExecute();
    }
    // No row focused: the state stays as it was.
    e.vtProcessList->setCurrentItem(nullptr);
    EXPECT_FALSE(e.actEditSelectedProcessProfile->isEnabled());
    // One profile remains, so nothing was deleted.
    EXPECT_EQ(e.Profiles().Count(), 1);
}

TEST_F(EditorTest, AddEditDeleteSaveAtOnceTraceAndKeepTheGroupsExpansion)
{
    TraceRecorder traces;
    writeShortcuts({{"mail", TProgramType::ptProcess, "thunderbird"}});
    TFrmCommandEditor e(services);
    // The pattern differs from the creation default, so keeping it through each rebuild is
    // visible.
    e.GroupRow(0)->setExpanded(false);
    e.GroupRow(1)->setExpanded(true);
    const std::vector<bool> states = {false, true, false};
    const std::string file = ProfilesFilePath();

    // Add, confirmed.
    e.vtProcessList->setCurrentItem(e.GroupRow(1));
    script.Then<TFrmAddEditProgram>([](TFrmAddEditProgram &d) {
        d.txtShortcut->setText(QStringLiteral("sig"));
        d.txtScript->setPlainText(QStringLiteral("Kind regards{ENTER}Ann"));
        d.btOk->click();
    });
    e.actAddProcessProfile->trigger();
    EXPECT_EQ(expanded(e), states);
    EXPECT_EQ(e.vtProcessList->currentItem(), nullptr);
    EXPECT_EQ(e.StatusText(), "Programs - 1 Text -1 Script - 0");
    // Reading the file back after each action shows the change is saved at once, with no separate
    // save step.
    TProgramProfileList saved;
    saved.LoadFromFile(file);
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.Items(1)->HeaderName, "sig");
    EXPECT_EQ(saved.Items(1)->ProgramType, TProgramType::ptText);
    // The add traces carry the count before (1) and after (2).
    EXPECT_TRUE(traces.Has("actAddProcessProfileExecute - Profile Count = 1"));
    EXPECT_TRUE(traces.Has("Profile Add - Current Count 2"));

    // Add, cancelled.
    script.Then<TFrmAddEditProgram>([](TFrmAddEditProgram &d) { d.btCancel->click(); });
    e.actAddProcessProfile->trigger();
    EXPECT_TRUE(traces.Has("Profile Add - Cancelled - Count = 2"));

    // Edit by a double-click on the row.
    QTreeWidgetItem *mail = e.GroupRow(0)->child(0);
    // Captured before editing because the edit trace quotes the old info string.
    const std::string before = e.RecordOf(mail)->InfoString();
    script.Then<TFrmAddEditProgram>([](TFrmAddEditProgram &d) {
        d.txtProgram->setText(QStringLiteral("/usr/bin/evolution"));
        d.btOk->click();
    });
    e.vtProcessList->setCurrentItem(mail);
    // Emitting the signal opens the edit dialog the way a real double-click would.
    emit e.vtProcessList->itemDoubleClicked(mail, 0);
    EXPECT_EQ(expanded(e), states);
    EXPECT_EQ(column(e.GroupRow(0), 1), std::vector<std::string>{"evolution"});
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.Items(0)->ProgramName, "/usr/bin/evolution");
    EXPECT_TRUE(traces.Has("Profile to be Edited - Info = " + before));
    EXPECT_TRUE(traces.Has("Profile Edited - New Info = " + e.Profiles().Items(0)->InfoString()));

    // Delete: No keeps it, Yes removes it from the list and the file.
    e.vtProcessList->setCurrentItem(e.GroupRow(1)->child(0));
    std::string question;
    script.Box(QMessageBox::No, &question);
    e.actDeleteSelectedProcessProfile->trigger();
    EXPECT_EQ(question, "Do you want to delete the Selected Process profile ?");
    EXPECT_EQ(e.Profiles().Count(), 2);
    // Captured first, since the deletion trace quotes the info and the pre-deletion count of 2.
    const std::string sigInfo = e.Profiles().Items(1)->InfoString();
    script.Box(QMessageBox::Yes);
    e.actDeleteSelectedProcessProfile->trigger();
    EXPECT_EQ(e.Profiles().Count(), 1);
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.Count(), 1);
    EXPECT_EQ(expanded(e), states);
    EXPECT_TRUE(traces.Has("Profile Deletion Info = " + sigInfo + " Profile List Count = 2"));
    EXPECT_TRUE(traces.Has("Profile Deletion New Profile List Count = 1"));
    EXPECT_EQ(e.StatusText(), "Programs - 1 Text -0 Script - 0");
}

TEST_F(EditorTest, ImportReportsItsCountsAndKeepsTheGroupsExpansion)
{
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}, {"b", TProgramType::ptProcess, "y"}});
    TProgramProfileList mine;
    mine.LoadFromFile(ProfilesFilePath());
    // Five sections: the two already there, three new (a Text shortcut among them).
    std::string other = ReadFileText(ProfilesFilePath());
    other += "[{00000000-0000-0000-0000-000000000001}]\nHeaderName=c\nProgramType=1\nProgramName=z\n"
             "[{00000000-0000-0000-0000-000000000002}]\nHeaderName=d\nProgramType=2\nScriptLineCount=1\n"
             "ScriptType=0\nScriptLine0=typed\n"
             "[{00000000-0000-0000-0000-000000000003}]\nHeaderName=e\nProgramType=3\nScriptLineCount=1\n"
             "ScriptType=1\nScriptLine0=App.ShowMessage(1);\n";
    const std::string partial = home.write("export/partial.plist", other);
    const std::string fresh = home.write("export/fresh.plist",
                                         "[{00000000-0000-0000-0000-000000000009}]\nHeaderName=f\nProgramType=1\n"
                                         "ProgramName=w\n");
    // A file with only a comment line imports nothing and gives the failure message.
    const std::string empty = home.write("export/empty.plist", "; nothing here\n");

    TFrmCommandEditor e(services);
    e.GroupRow(0)->setExpanded(false);
    e.GroupRow(2)->setExpanded(true);
    std::string title;
    QStringList filters;
    QString suffix;
    // File answers the next file dialog with this path and records its title, filters and default
    // suffix.
    script.File(partial, &title, &filters, &suffix);
    script.Box(QMessageBox::Ok);
    e.actImportSetting->trigger();
    EXPECT_EQ(title, "Import Settings");
    EXPECT_EQ(filters, (QStringList{"Settings File (*.*.plist) (*.plist)", "All Files (*)"}));
    EXPECT_EQ(suffix, "plist");
    EXPECT_EQ(e.StatusText(), "Programs - 3 Text -1 Script - 1");
    // Import rebuilds the tree but keeps the groups' expansion.
    EXPECT_EQ(expanded(e), (std::vector<bool>{false, false, true}));
    script.File(fresh);
    script.Box(QMessageBox::Ok);
    e.actImportSetting->trigger();
    script.File(empty);
    script.Box(QMessageBox::Ok);
    e.actImportSetting->trigger();
    // An empty path means a cancelled dialog; no box is queued, so any message would count as
    // unexpected.
    script.File(""); // cancelled: nothing
    e.actImportSetting->trigger();
    EXPECT_EQ(script.Texts, (std::vector<std::string>{
                                "Items Imported Partially. 2 Duplicates found. \nImported Items : 3 of 5",
                                "Sucessfully Imported 1 or 1 items.", "Import Failed. ."}));
    TProgramProfileList saved;
    saved.LoadFromFile(ProfilesFilePath());
    // 2 existing + 3 new + 1 fresh = 6; the empty file adds none.
    EXPECT_EQ(saved.Count(), 6);
}

TEST_F(EditorTest, ExportCopiesTheSavedFile)
{
    TraceRecorder traces;
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}});
    TFrmCommandEditor e(services);
    // The list changes in memory only: Export copies the file as saved.
    e.Profiles().Items(0)->HeaderName = "changed";
    const std::string target = home.str() + "/out/backup.plist";
    fs::create_directories(home.path() / "out");
    home.write("out/backup.plist", "old contents");
    std::string title, question;
    QStringList filters;
    QString suffix;
    script.File(target, &title, &filters, &suffix);
    // The target already exists, so a replace question naming it comes first.
    script.Box(QMessageBox::Yes, &question); // it asks before overwriting
    e.actExportSetting->trigger();
    EXPECT_EQ(title, "Export Settings");
    EXPECT_EQ(filters, (QStringList{"Settings File (*.plist)", "All Files (*)"}));
    EXPECT_EQ(suffix, "plist");
    EXPECT_NE(question.find("backup.plist"), std::string::npos) << question;
    EXPECT_EQ(ReadFileText(target), ReadFileText(ProfilesFilePath()));

    // A copy that cannot be written: the reason is shown and traced; the target keeps
    // the earlier copy whole.
    std::string text;
    // Every file write now fails with ENOSPC; the earlier hook is put back right after the trigger
    // so later reads and writes work.
    TFileWriteHook old = SetFileWriteHook([](int, const char *, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    script.File(target);
    script.Box(QMessageBox::Yes);
    // The second box receives the error text.
    script.Box(QMessageBox::Ok, &text);
    e.actExportSetting->trigger();
    SetFileWriteHook(std::move(old));
    EXPECT_EQ(text.rfind("Unable to save the settings file.\nError Msg\n", 0), 0u) << text;
    EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
    // After the failed copy the target still matches the saved shortcut file from the first
    // export.
    EXPECT_EQ(ReadFileText(target), ReadFileText(ProfilesFilePath())); // the earlier copy, whole
    // Exactly one error trace, with the target path in it.
    EXPECT_EQ(traces.StartingWith("Error Copying Profile File = " + target + " Error Info= ").size(), 1u);
}

TEST_F(EditorTest, AReadOnlyExportTargetIsRefused)
{
    // Refused for root too: the mark is the user's wish.
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}});
    const std::string target = home.write("ro.plist", "keep me");
    ::chmod(target.c_str(), 0444);
    TFrmCommandEditor e(services);
    std::string text;
    script.File(target);
    script.Box(QMessageBox::Yes); // replace it?
    script.Box(QMessageBox::Ok, &text);
    e.actExportSetting->trigger();
    EXPECT_EQ(ReadFileText(target), "keep me");
    EXPECT_NE(text.find(std::strerror(EACCES)), std::string::npos) << text;
}

TEST_F(EditorTest, AFailedSaveIsReported)
{
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}, {"b", TProgramType::ptProcess, "y"}});
    const std::string before = ReadFileText(ProfilesFilePath());
    TFrmCommandEditor e(services);
    // The delete saves at once, so failing writes with EIO make that save fail; the box reports it
    // and the file keeps its earlier contents.
    TFileWriteHook old = SetFileWriteHook([](int, const char *, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    e.vtProcessList->setCurrentItem(e.GroupRow(0)->child(0));
    std::string text;
    script.Box(QMessageBox::Yes);
    script.Box(QMessageBox::Ok, &text);
    e.actDeleteSelectedProcessProfile->trigger();
    SetFileWriteHook(std::move(old));
    EXPECT_EQ(text.rfind("Unable to save the shortcut file.\n", 0), 0u) << text;
    EXPECT_NE(text.find(std::strerror(EIO)), std::string::npos) << text;
    EXPECT_EQ(ReadFileText(ProfilesFilePath()), before);
}

TEST_F(EditorTest, FindStopsAtTheFirstMatchOnEveryRequest)
{
    // A shortcut of a kind this version does not know is kept in the file but has no row:
    // Find passes it over.
    writeShortcuts({{"mailer-old", TProgramType::ptUnknown, "oldmail"},
                    {"one", TProgramType::ptProcess, "a"},
                    {"two", TProgramType::ptText, ""},
                    {"three", TProgramType::ptProcess, "/usr/bin/Mailer"},
                    {"four", TProgramType::ptProcess, "b"},
                    {"MAILBOX", TProgramType::ptProcess, "c"}});
    TFrmCommandEditor e(services);
    e.actFind->trigger();
    EXPECT_TRUE(e.FindDialog1->isVisible());
    e.FindDialog1->txtFind->setText(QStringLiteral("mail"));
    // Clearing the current row each time makes every search start at the top; "mailer-old" has no
    // row, so the first match is "three", which matches through its program path, case ignored.
    for (int i = 0; i < 3; ++i) {
        e.vtProcessList->setCurrentItem(nullptr);
        e.FindDialog1->btFindNext->click();
        ASSERT_NE(e.vtProcessList->currentItem(), nullptr);
        EXPECT_EQ(e.vtProcessList->currentItem()->text(0), "three");
    }
    EXPECT_EQ(e.Profiles().Items(0)->ProgramType, TProgramType::ptUnknown);
    // FindShortcut returns the list index, which counts the rowless first entry: MAILBOX is at 5.
    EXPECT_EQ(e.FindShortcut("MAILB"), 5);
    std::string text;
    script.Box(QMessageBox::Ok, &text);
    e.FindDialog1->txtFind->setText(QStringLiteral("zzz"));
    // No match returns -1 and shows the search text in quotes.
    EXPECT_EQ(e.FindDialog1Find(), -1);
    EXPECT_EQ(text, "Cannot find \"zzz\"");
    e.FindDialog1->txtFind->clear();
    // An empty search field disables Find Next.
    EXPECT_FALSE(e.FindDialog1->btFindNext->isEnabled());
    e.FindDialog1->close();
}

TEST_F(EditorTest, ExpandAndCollapseAll)
{
    TFrmCommandEditor e(services);
    e.tbExpand->trigger();
    EXPECT_EQ(expanded(e), (std::vector<bool>{true, true, true}));
    e.tbCollapse->trigger();
    EXPECT_EQ(expanded(e), (std::vector<bool>{false, false, false}));
}

TEST_F(EditorTest, OptionsHelpAndAbout)
{
    // Options.ini lives under the config dir inside the temporary HOME; the dialog's save replaces
    // 700 with 900, and LoadOptions reads 900 back.
    home.write(".config/Quorvane/Options.ini", "[Options]\nDelay=700\n");
    TFrmCommandEditor e(services);
    script.Then<TFrmOptions>([](TFrmOptions &d) {
        d.txtDelay->setText(QStringLiteral("900"));
        d.btSave->click();
    });
    e.actOptions->trigger();
    TOptions o;
    LoadOptions(o);
    EXPECT_EQ(o.Delay, 900);

    // Help opens a local HTML file through the shell, and the file exists on disk.
    e.actHelp->trigger();
    ASSERT_EQ(shell.Targets().size(), 1u);
    EXPECT_EQ(fs::path(shell.Targets()[0]).filename(), "QvrnDeza.html");
    EXPECT_TRUE(fs::exists(shell.Targets()[0]));

    std::string title;
    // The third argument captures the box title.
    script.Box(QMessageBox::Ok, nullptr, &title);
    e.actAbout->trigger();
    EXPECT_EQ(title, "Quorvane Deza");
}

TEST_F(EditorTest, TheAutomaticUpdateCheckComesOnceASecondAfterTheEditorIsShown)
{
    due = true;
    {
        // Hidden, for one action: no check, and the schedule is not asked (not used up).
        TFrmCommandEditor hidden(services);
        // The wait is longer than the 1000 ms interval, so a check would have run by now.
        QTest::qWait(1300);
        EXPECT_EQ(dueAsked, 0);
        EXPECT_EQ(updateChecks, 0);
    }
    TFrmCommandEditor e(services);
    e.show();
    // Showing asks the schedule once, right away, and starts the 1000 ms timer only if a check is
    // due.
    EXPECT_EQ(dueAsked, 1);
    EXPECT_TRUE(e.tmrCheckUpdates->isActive());
    EXPECT_EQ(e.tmrCheckUpdates->interval(), 1000);
    // WaitUntil polls for up to 3000 ms until the timer fires the check.
    EXPECT_TRUE(WaitUntil([&] { return updateChecks == 1; }, 3000));
    QTest::qWait(1300);
    // A further wait brings no second check: the timer fires once.
    EXPECT_EQ(updateChecks, 1);
    e.hide();
    e.show();
    // Showing the same editor again does not ask the schedule a second time.
    EXPECT_EQ(dueAsked, 1);

    due = false;
    TFrmCommandEditor notDue(services);
    notDue.show();
    EXPECT_FALSE(notDue.tmrCheckUpdates->isActive());
    // The menu action checks directly, whatever the schedule says.
    e.actCheckForUpdates->trigger();
    EXPECT_EQ(updateChecks, 2);
}

} // namespace
