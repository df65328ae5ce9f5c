// The shortcut editor, offscreen, on a user of its own.
#include "editor/ShortcutEditor.h"

#include "common/Doubles.h"
#include "common/EventLoop.h"
#include "common/ModalScript.h"
#include "common/TempDir.h"
#include "common/TraceRecorder.h"
#include "editor/ShortcutDialog.h"
#include "platform/ini/AtomicFile.h"
#include "settings/OptionsDialog.h"
#include "settings/UserDataFolder.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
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

struct ShortcutEditorTest : ::testing::Test {
    TempDir home;
    ScopedEnv env;
    TShellDouble shell;
    TEditorServices services;
    int dueAsked = 0;
    bool due = false;
    int updateChecks = 0;
    ModalScript script;

    void SetUp() override
    {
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
        EXPECT_TRUE(script.Done()) << script.Pending() << " steps did not run";
        for (const auto &u : script.Unexpected) ADD_FAILURE() << "unexpected " << u;
    }
    // Writes the shortcut file: (word, type, program) each.
    void writeShortcuts(const std::vector<std::tuple<std::string, TProgramType, std::string>> &items)
    {
        TShortcutList list;
        for (const auto &[word, type, program] : items) {
            auto p = TShortcut::CreateNew(program, type, "");
            p->HeaderName = word;
            if (type != TProgramType::ptProcess) p->Script = {"line " + word};
            list.Add(std::move(p));
        }
        ASSERT_TRUE(list.SaveToFile(ProfilesFilePath()));
    }
    static std::vector<std::string> column(QTreeWidgetItem *group, int col)
    {
        std::vector<std::string> out;
        for (int i = 0; i < group->childCount(); ++i) out.push_back(group->child(i)->text(col).toStdString());
        return out;
    }
    static std::vector<bool> expanded(TShortcutEditor &e)
    {
        return {e.GroupRow(0)->isExpanded(), e.GroupRow(1)->isExpanded(), e.GroupRow(2)->isExpanded()};
    }
};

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
        TShortcut p;
        p.ProgramName = program;
        EXPECT_EQ(OperationText(p), shown) << program;
    }
    EXPECT_FALSE(IsFullPath("/"));
    EXPECT_TRUE(IsFullPath("/x"));

    // Text shows the keystrokes it types, Script its first line that says something.
    const std::tuple<TProgramType, std::vector<std::string>, const char *> scripted[] = {
        {TProgramType::ptText, {"Kind regards,", "Ann{TAB}"}, "Kind regards,{ENTER}Ann{TAB}"},
        {TProgramType::ptText, {"x"}, "x"},
        {TProgramType::ptText, {}, ""},
        {TProgramType::ptScript, {"", "  App.ShowMessage \"hi\"  ", "x = 1"}, "App.ShowMessage \"hi\""},
        {TProgramType::ptScript, {" "}, ""},
    };
    for (const auto &[type, lines, shown] : scripted) {
        TShortcut p;
        p.ProgramType = type;
        p.ProgramName = "left over from a Program";
        p.Script = lines;
        EXPECT_EQ(OperationText(p), shown);
    }
}

TEST(EditorHelpers, ImportMessages)
{
    EXPECT_EQ(ImportMessage(true, 2, 2, ""), "Sucessfully Imported 2 or 2 items.");
    EXPECT_EQ(ImportMessage(true, 5, 3, ""), "Items Imported Partially. 2 Duplicates found. \rImported Items : 3 of 5");
    EXPECT_EQ(ImportMessage(true, 3, 0, ""), "Nothing Imported. 3 Duplicates found. \rImported Items : 0 of 3");
    EXPECT_EQ(ImportMessage(false, 0, 0, "The file a.png holds no shortcuts"),
              "Import Failed. The file a.png holds no shortcuts.");
}

TEST_F(ShortcutEditorTest, TreeStatusAndControlsOfAnEmptyList)
{
    TraceRecorder traces;
    TShortcutEditor e(services);
    EXPECT_EQ(e.windowTitle(), "Quorvane Editor");
    EXPECT_EQ(e.StatusText(), "Programs - 0 Text -0 Script - 0");
    EXPECT_TRUE(traces.Has("Programs - 0 Text -0 Script - 0"));
    ASSERT_EQ(e.shortcutTree->topLevelItemCount(), 3);
    const char *groups[] = {"Programs", "Text", "Scripts"};
    for (int g = 0; g < 3; ++g) {
        QTreeWidgetItem *row = e.GroupRow(g);
        EXPECT_EQ(row->text(0), groups[g]);
        EXPECT_TRUE(row->font(0).bold());
        EXPECT_EQ(column(row, 0), std::vector<std::string>{"No Items Found"});
        EXPECT_EQ(column(row, 1), std::vector<std::string>{""});
        EXPECT_TRUE(row->child(0)->font(0).bold()); // a marker, as the groups
    }
    // Created with the Programs group expanded and focused; the others collapsed.
    EXPECT_EQ(expanded(e), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(e.shortcutTree->currentItem(), e.GroupRow(0));
    EXPECT_EQ(e.shortcutTree->headerItem()->text(0), "Shortcut");
    EXPECT_EQ(e.shortcutTree->headerItem()->text(1), "Operation");
    EXPECT_EQ(e.shortcutTree->columnWidth(0), 175);
    EXPECT_EQ(e.shortcutTree->columnWidth(1), 210);

    // Menus and toolbar.
    auto captions = [](const QList<QAction *> &actions) {
        std::vector<std::string> out;
        for (QAction *a : actions) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    };
    // The menus' captions with their mnemonics (one letter each, no two alike in a menu).
    EXPECT_EQ(captions(e.menuBar->actions()), (std::vector<std::string>{"&File", "&Shortcut", "&Help"}));
    EXPECT_EQ(captions(e.fileMenu->actions()),
              (std::vector<std::string>{"&Export Settings", "&Import Settings", "-", "&Options", "-", "E&xit"}));
    EXPECT_EQ(captions(e.shortcutMenu->actions()),
              (std::vector<std::string>{"&Add a Shortcut", "&Edit Selected Shortcut", "&Delete Selected Shortcut", "-",
                                        "&Teach the Pen Your Hand..."}));
    EXPECT_EQ(captions(e.helpMenu->actions()),
              (std::vector<std::string>{"&Help", "-", "Check For &Updates", "-", "&About"}));
    EXPECT_EQ(captions(e.contextMenu->actions()),
              (std::vector<std::string>{"&Edit Selected Shortcut", "&Delete Selected Shortcut"}));
    EXPECT_EQ(e.shortcutMenu->actions()[0]->shortcut(), QKeySequence(QKeySequence::New)); // shown beside it
    EXPECT_EQ(captions(e.toolBar->actions()),
              (std::vector<std::string>{"Add Process Profile", "Edit Selected Process Profile",
                                        "Delete Selected Process Profile", "-", "Find", "-", "Expand All",
                                        "Collapse All", "-", "Help", "About"}));
    EXPECT_EQ(e.toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(e.helpMenu->actions()[2]->isVisible()); // Check For Updates
}

TEST_F(ShortcutEditorTest, AMixedListWithItsOperationsAndStatus)
{
    writeShortcuts({{"calc", TProgramType::ptProcess, "C:\\Tools\\calc.exe"},
                    {"gimp", TProgramType::ptProcess, "/usr/bin/gimp"},
                    {"odd", TProgramType::ptUnknown, ""},
                    {"hello", TProgramType::ptScript, ""},
                    {"desk", TProgramType::ptProcess, "Internal:Open_DESKTOP"}});
    TShortcutEditor e(services);
    EXPECT_EQ(e.StatusText(), "Programs - 3 Text -0 Script - 1");
    EXPECT_EQ(column(e.GroupRow(0), 0), (std::vector<std::string>{"calc", "gimp", "desk"}));
    EXPECT_EQ(column(e.GroupRow(0), 1), (std::vector<std::string>{"calc.exe", "gimp", "Internal:Open_DESKTOP"}));
    EXPECT_EQ(column(e.GroupRow(1), 0), std::vector<std::string>{"No Items Found"});
    EXPECT_EQ(column(e.GroupRow(2), 0), std::vector<std::string>{"hello"});
    EXPECT_EQ(column(e.GroupRow(2), 1), std::vector<std::string>{"line hello"});
    EXPECT_FALSE(e.GroupRow(0)->child(0)->font(0).bold());
}

TEST_F(ShortcutEditorTest, TheApplicationsColumnSortsAndFindsByApplication)
{
    TShortcutList list;
    const std::pair<const char *, const char *> items[] = {
        {"save", "gedit"}, {"open", ""}, {"tab", "Navigator;kate"}, {"quit", "Firefox"}, {"print", ""}};
    for (const auto &[word, apps] : items) {
        auto p = TShortcut::CreateNew("prog", TProgramType::ptProcess, "");
        p->HeaderName = word;
        p->Applications = SplitApplicationIds(apps);
        list.Add(std::move(p));
    }
    ASSERT_TRUE(list.SaveToFile(ProfilesFilePath()));
    TShortcutEditor e(services);
    EXPECT_EQ(e.shortcutTree->headerItem()->text(kApplicationsColumn), "Applications");
    EXPECT_EQ(column(e.GroupRow(0), kApplicationsColumn),
              (std::vector<std::string>{"gedit", "", "Navigator;kate", "Firefox", ""}));
    e.GroupRow(0)->setExpanded(true);

    // A click on its heading orders each group by it (letter case aside, equal ones in list
    // order), a second the other way round; a click on another heading brings the list's order back.
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    QHeaderView *header = e.shortcutTree->header();
    const auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    click(kApplicationsColumn);
    EXPECT_EQ(column(e.GroupRow(0), 0), (std::vector<std::string>{"open", "print", "quit", "save", "tab"}));
    EXPECT_EQ(e.ApplicationsOrder(), Qt::AscendingOrder);
    click(kApplicationsColumn);
    EXPECT_EQ(column(e.GroupRow(0), 0), (std::vector<std::string>{"tab", "save", "quit", "open", "print"}));
    EXPECT_TRUE(e.GroupRow(0)->isExpanded());
    click(0);
    EXPECT_EQ(column(e.GroupRow(0), 0), (std::vector<std::string>{"save", "open", "tab", "quit", "print"}));
    EXPECT_FALSE(e.ApplicationsOrder().has_value());
    EXPECT_EQ(e.Profiles().Items(0)->HeaderName, "save"); // the list itself keeps its order

    EXPECT_EQ(e.FindShortcut("KATE"), 2);
    EXPECT_EQ(e.FindShortcut("fire"), 3);
}

TEST_F(ShortcutEditorTest, AddPresetsTheFocusedRowsType)
{
    writeShortcuts({{"hello", TProgramType::ptScript, ""}});
    TShortcutEditor e(services);
    using Pick = std::function<QTreeWidgetItem *(TShortcutEditor &)>;
    const std::pair<Pick, int> cases[] = {
        {[](TShortcutEditor &x) { return x.GroupRow(2); }, 2},           // the Scripts group
        {[](TShortcutEditor &x) { return x.GroupRow(2)->child(0); }, 2}, // a Script shortcut
        {[](TShortcutEditor &x) { return x.GroupRow(1)->child(0); }, 0}, // "No Items Found" under Text
        {[](TShortcutEditor &x) { return x.GroupRow(1); }, 1},           // the Text group
        {[](TShortcutEditor &) { return nullptr; }, 0},                  // nothing focused
    };
    for (const auto &[pick, index] : cases) {
        e.shortcutTree->setCurrentItem(pick(e));
        int shown = -1;
        script.Then<TShortcutDialog>([&shown](TShortcutDialog &d) {
            shown = d.typeCombo->currentIndex();
            d.cancelButton->click();
        });
        e.addShortcutAction->trigger();
        EXPECT_EQ(shown, index);
    }
    // A hidden editor, just created, presets Program: creation focuses the Programs group.
    TShortcutEditor hidden(services);
    int shown = -1;
    script.Then<TShortcutDialog>([&shown](TShortcutDialog &d) {
        shown = d.typeCombo->currentIndex();
        d.cancelButton->click();
    });
    hidden.addShortcutAction->trigger();
    EXPECT_EQ(shown, 0);
}

TEST_F(ShortcutEditorTest, EditAndDeleteFollowTheFocusedRow)
{
    writeShortcuts({{"mail", TProgramType::ptProcess, "thunderbird"}});
    TShortcutEditor e(services);
    QTreeWidgetItem *mail = e.GroupRow(0)->child(0);
    e.shortcutTree->setCurrentItem(mail);
    EXPECT_TRUE(e.editShortcutAction->isEnabled());
    EXPECT_TRUE(e.deleteShortcutAction->isEnabled());
    for (QTreeWidgetItem *row : {e.GroupRow(1), e.GroupRow(1)->child(0)}) {
        e.shortcutTree->setCurrentItem(row);
        EXPECT_FALSE(e.editShortcutAction->isEnabled());
        EXPECT_FALSE(e.deleteShortcutAction->isEnabled());
        EXPECT_FALSE(e.shortcutMenu->actions()[1]->isEnabled()); // the menu item follows
        // Run anyway, they do nothing (no dialog, no question) and say why.
        e.statusBar->clearMessage();
        e.onEditShortcut();
        EXPECT_NE(e.statusBar->currentMessage().indexOf(QStringLiteral("to edit")), -1)
            << e.statusBar->currentMessage().toStdString();
        e.onDeleteShortcut();
        EXPECT_NE(e.statusBar->currentMessage().indexOf(QStringLiteral("to delete")), -1);
        EXPECT_NE(e.editShortcutAction->toolTip().indexOf(QStringLiteral("select a shortcut first")), -1);
    }
    e.shortcutTree->setCurrentItem(e.GroupRow(1));
    e.onEditShortcut();
    EXPECT_EQ(e.statusBar->currentMessage(),
              "\"Text\" is a group, not a shortcut: select one of its shortcuts to edit.");
    // No row focused: the state stays as it was.
    e.shortcutTree->setCurrentItem(nullptr);
    EXPECT_FALSE(e.editShortcutAction->isEnabled());
    EXPECT_EQ(e.Profiles().Count(), 1);
}

TEST_F(ShortcutEditorTest, AddEditDeleteSaveAtOnceTraceAndKeepTheGroupsExpansion)
{
    TraceRecorder traces;
    writeShortcuts({{"mail", TProgramType::ptProcess, "thunderbird"}});
    TShortcutEditor e(services);
    e.GroupRow(0)->setExpanded(false);
    e.GroupRow(1)->setExpanded(true);
    const std::vector<bool> states = {false, true, false};
    const std::string file = ProfilesFilePath();

    // Add, confirmed.
    e.shortcutTree->setCurrentItem(e.GroupRow(1));
    script.Then<TShortcutDialog>([](TShortcutDialog &d) {
        d.wordEdit->setText(QStringLiteral("sig"));
        d.scriptEdit->setPlainText(QStringLiteral("Kind regards{ENTER}Ann"));
        d.okButton->click();
    });
    e.addShortcutAction->trigger();
    EXPECT_EQ(expanded(e), states);
    EXPECT_EQ(e.shortcutTree->currentItem(), nullptr);
    EXPECT_EQ(e.StatusText(), "Programs - 1 Text -1 Script - 0");
    TShortcutList saved;
    saved.LoadFromFile(file);
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.Items(1)->HeaderName, "sig");
    EXPECT_EQ(saved.Items(1)->ProgramType, TProgramType::ptText);
    EXPECT_TRUE(traces.Has("onAddShortcut - Profile Count = 1"));
    EXPECT_TRUE(traces.Has("Profile Add - Current Count 2"));

    // Add, cancelled.
    script.Then<TShortcutDialog>([](TShortcutDialog &d) { d.cancelButton->click(); });
    e.addShortcutAction->trigger();
    EXPECT_TRUE(traces.Has("Profile Add - Cancelled - Count = 2"));

    // Edit by a double-click on the row.
    QTreeWidgetItem *mail = e.GroupRow(0)->child(0);
    const std::string before = e.RecordOf(mail)->InfoString();
    script.Then<TShortcutDialog>([](TShortcutDialog &d) {
        d.programEdit->setText(QStringLiteral("/usr/bin/evolution"));
        d.okButton->click();
    });
    e.shortcutTree->setCurrentItem(mail);
    emit e.shortcutTree->itemDoubleClicked(mail, 0);
    EXPECT_EQ(expanded(e), states);
    EXPECT_EQ(column(e.GroupRow(0), 1), std::vector<std::string>{"evolution"});
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.Items(0)->ProgramName, "/usr/bin/evolution");
    EXPECT_TRUE(traces.Has("Profile to be Edited - Info = " + before));
    EXPECT_TRUE(traces.Has("Profile Edited - New Info = " + e.Profiles().Items(0)->InfoString()));

    // Delete: No keeps it, Yes removes it from the list and the file.
    e.shortcutTree->setCurrentItem(e.GroupRow(1)->child(0));
    std::string question;
    script.Box(QMessageBox::No, &question);
    e.deleteShortcutAction->trigger();
    EXPECT_EQ(question, "Do you want to delete the Selected Process profile \"sig\" ?");
    EXPECT_EQ(e.Profiles().Count(), 2);
    const std::string sigInfo = e.Profiles().Items(1)->InfoString();
    script.Box(QMessageBox::Yes);
    e.deleteShortcutAction->trigger();
    EXPECT_EQ(e.Profiles().Count(), 1);
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.Count(), 1);
    EXPECT_EQ(expanded(e), states);
    EXPECT_TRUE(traces.Has("Profile Deletion Info = " + sigInfo + " Profile List Count = 2"));
    EXPECT_TRUE(traces.Has("Profile Deletion New Profile List Count = 1"));
    EXPECT_EQ(e.StatusText(), "Programs - 1 Text -0 Script - 0");
}

TEST_F(ShortcutEditorTest, ImportReportsItsCountsAndKeepsTheGroupsExpansion)
{
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}, {"b", TProgramType::ptProcess, "y"}});
    TShortcutList mine;
    mine.LoadFromFile(ProfilesFilePath());
    // Five sections: the two already there, three new (a Text shortcut among them).
    std::string other = ReadFileText(ProfilesFilePath());
    other += "[{00000000-0000-0000-0000-000000000001}]\nHeaderName=c\nProgramType=1\nProgramName=z\n"
             "[{00000000-0000-0000-0000-000000000002}]\nHeaderName=d\nProgramType=2\nScriptLineCount=1\n"
             "ScriptType=0\nScriptLine0=typed\n"
             "[{00000000-0000-0000-0000-000000000003}]\nHeaderName=e\nProgramType=3\nScriptLineCount=1\n"
             "ScriptType=1\nScriptLine0=App.ShowMessage(1);\n";
    const std::string partial = home.write("export/partial.plist", other);
    const std::string fresh =
        home.write("export/fresh.plist", "[{00000000-0000-0000-0000-000000000009}]\nHeaderName=f\nProgramType=1\n"
                                         "ProgramName=w\n");
    const std::string empty = home.write("export/empty.plist", "; nothing here\n");
    const std::string png = home.write("export/icon.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[x]\n", 20));

    TShortcutEditor e(services);
    e.GroupRow(0)->setExpanded(false);
    e.GroupRow(2)->setExpanded(true);
    std::string title;
    QStringList filters;
    QString suffix;
    script.File(partial, &title, &filters, &suffix);
    script.Box(QMessageBox::Ok);
    e.importAction->trigger();
    EXPECT_EQ(title, "Import Settings");
    EXPECT_EQ(filters, (QStringList{"Settings File (*.*.plist) (*.plist)", "All Files (*)"}));
    EXPECT_EQ(suffix, "plist");
    EXPECT_EQ(e.StatusText(), "Programs - 3 Text -1 Script - 1");
    EXPECT_EQ(expanded(e), (std::vector<bool>{false, false, true}));
    script.File(fresh);
    script.Box(QMessageBox::Ok);
    e.importAction->trigger();
    // Files without shortcuts, and one with nothing new, change nothing: not even the
    // shortcut file is written again.
    const std::string before = ReadFileText(ProfilesFilePath());
    auto inode = [] {
        struct stat st {};
        return ::stat(ProfilesFilePath().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto inodeBefore = inode(); // a save replaces the file with a new one
    for (const std::string &f : {empty, png, fresh}) {
        script.File(f);
        script.Box(QMessageBox::Ok);
        e.importAction->trigger();
    }
    EXPECT_EQ(inode(), inodeBefore);
    EXPECT_EQ(ReadFileText(ProfilesFilePath()), before);
    script.File(""); // cancelled: nothing
    e.importAction->trigger();
    EXPECT_EQ(script.Texts,
              (std::vector<std::string>{"Items Imported Partially. 2 Duplicates found. \nImported Items : 3 of 5",
                                        "Sucessfully Imported 1 or 1 items.",
                                        "Import Failed. The file empty.plist holds no shortcuts.",
                                        "Import Failed. The file icon.png holds no shortcuts.",
                                        "Nothing Imported. 1 Duplicates found. \nImported Items : 0 of 1"}));
    TShortcutList saved;
    saved.LoadFromFile(ProfilesFilePath());
    EXPECT_EQ(saved.Count(), 6);
    EXPECT_EQ(e.StatusText(), "Programs - 4 Text -1 Script - 1");
}

TEST_F(ShortcutEditorTest, ExportCopiesTheSavedFile)
{
    TraceRecorder traces;
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}});
    TShortcutEditor e(services);
    // The list changes in memory only: Export copies the file as saved.
    e.Profiles().Items(0)->HeaderName = "changed";
    const std::string target = home.str() + "/out/backup.plist";
    fs::create_directories(home.path() / "out");
    home.write("out/backup.plist", "old contents");
    std::string title, question;
    QStringList filters;
    QString suffix;
    script.File(target, &title, &filters, &suffix);
    script.Box(QMessageBox::Yes, &question); // it asks before overwriting
    e.exportAction->trigger();
    EXPECT_EQ(title, "Export Settings");
    EXPECT_EQ(filters, (QStringList{"Settings File (*.plist)", "All Files (*)"}));
    EXPECT_EQ(suffix, "plist");
    EXPECT_NE(question.find("backup.plist"), std::string::npos) << question;
    EXPECT_EQ(ReadFileText(target), ReadFileText(ProfilesFilePath()));

    // A copy that cannot be written: the reason is shown and traced; the target keeps
    // the earlier copy whole.
    std::string text;
    TFileWriteHook old = SetFileWriteHook([](int, const char *, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    script.File(target);
    script.Box(QMessageBox::Yes);
    script.Box(QMessageBox::Ok, &text);
    e.exportAction->trigger();
    SetFileWriteHook(std::move(old));
    EXPECT_EQ(text.rfind("Unable to save the settings file.\nError Msg\n", 0), 0u) << text;
    EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
    EXPECT_EQ(ReadFileText(target), ReadFileText(ProfilesFilePath())); // the earlier copy, whole
    EXPECT_EQ(traces.StartingWith("Error Copying Profile File = " + target + " Error Info= ").size(), 1u);
}

TEST_F(ShortcutEditorTest, AReadOnlyExportTargetIsRefused)
{
    // Refused for root too: the mark is the user's wish.
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}});
    const std::string target = home.write("ro.plist", "keep me");
    ::chmod(target.c_str(), 0444);
    TShortcutEditor e(services);
    std::string text;
    script.File(target);
    script.Box(QMessageBox::Yes); // replace it?
    script.Box(QMessageBox::Ok, &text);
    e.exportAction->trigger();
    EXPECT_EQ(ReadFileText(target), "keep me");
    EXPECT_NE(text.find(std::strerror(EACCES)), std::string::npos) << text;
}

TEST_F(ShortcutEditorTest, AFailedSaveIsReported)
{
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}, {"b", TProgramType::ptProcess, "y"}});
    const std::string before = ReadFileText(ProfilesFilePath());
    TShortcutEditor e(services);
    TFileWriteHook old = SetFileWriteHook([](int, const char *, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    e.shortcutTree->setCurrentItem(e.GroupRow(0)->child(0));
    std::string text;
    script.Box(QMessageBox::Yes);
    script.Box(QMessageBox::Ok, &text);
    e.deleteShortcutAction->trigger();
    SetFileWriteHook(std::move(old));
    EXPECT_EQ(text.rfind("Unable to save the shortcut file.\n", 0), 0u) << text;
    EXPECT_NE(text.find(std::strerror(EIO)), std::string::npos) << text;
    EXPECT_EQ(ReadFileText(ProfilesFilePath()), before);
}

TEST_F(ShortcutEditorTest, FindStopsAtTheFirstMatchOnEveryRequest)
{
    // A shortcut of a kind this version does not know is kept in the file but has no row:
    // Find passes it over.
    writeShortcuts({{"mailer-old", TProgramType::ptUnknown, "oldmail"},
                    {"one", TProgramType::ptProcess, "a"},
                    {"two", TProgramType::ptText, ""},
                    {"three", TProgramType::ptProcess, "/usr/bin/Mailer"},
                    {"four", TProgramType::ptProcess, "b"},
                    {"MAILBOX", TProgramType::ptProcess, "c"}});
    TShortcutEditor e(services);
    e.findAction->trigger();
    EXPECT_TRUE(e.findDialog->isVisible());
    e.findDialog->findEdit->setText(QStringLiteral("mail"));
    for (int i = 0; i < 3; ++i) {
        e.shortcutTree->setCurrentItem(nullptr);
        e.findDialog->findNextButton->click();
        ASSERT_NE(e.shortcutTree->currentItem(), nullptr);
        EXPECT_EQ(e.shortcutTree->currentItem()->text(0), "three");
    }
    EXPECT_EQ(e.Profiles().Items(0)->ProgramType, TProgramType::ptUnknown);
    EXPECT_EQ(e.FindShortcut("MAILB"), 5);
    std::string text;
    script.Box(QMessageBox::Ok, &text);
    e.findDialog->findEdit->setText(QStringLiteral("zzz"));
    EXPECT_EQ(e.FindNext(), -1);
    EXPECT_EQ(text, "Cannot find \"zzz\"");
    e.findDialog->findEdit->clear();
    EXPECT_FALSE(e.findDialog->findNextButton->isEnabled());
    e.findDialog->close();
}

// The keys of the editor, pressed on the list as a user would.
TEST_F(ShortcutEditorTest, KeysOfTheList)
{
    writeShortcuts({{"mail", TProgramType::ptProcess, "thunderbird"}, {"web", TProgramType::ptProcess, "firefox"}});
    TShortcutEditor e(services);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e)); // keys of actions reach the active window
    e.shortcutTree->setFocus();
    QTreeWidgetItem *mail = e.GroupRow(0)->child(0);
    e.shortcutTree->setCurrentItem(mail);

    // Enter edits the focused shortcut.
    std::string word;
    script.Then<TShortcutDialog>([&](TShortcutDialog &d) {
        word = d.wordEdit->text().toStdString();
        d.cancelButton->click();
    });
    QTest::keyClick(e.shortcutTree, Qt::Key_Return);
    EXPECT_EQ(word, "mail");
    // On a group row it opens or closes the group.
    e.shortcutTree->setCurrentItem(e.GroupRow(1));
    QTest::keyClick(e.shortcutTree, Qt::Key_Return);
    EXPECT_TRUE(e.GroupRow(1)->isExpanded());

    // Delete asks about the focused shortcut, by its word.
    e.activateWindow(); // again, after the dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    e.shortcutTree->setCurrentItem(e.GroupRow(0)->child(1));
    std::string question;
    script.Box(QMessageBox::Yes, &question);
    QTest::keyClick(e.shortcutTree, Qt::Key_Delete);
    EXPECT_EQ(question, "Do you want to delete the Selected Process profile \"web\" ?");
    EXPECT_EQ(e.Profiles().Count(), 1);

    // Ctrl+N adds, Ctrl+F finds.
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    e.shortcutTree->setCurrentItem(e.GroupRow(0));
    script.Then<TShortcutDialog>([](TShortcutDialog &d) { d.cancelButton->click(); });
    QTest::keyClick(e.shortcutTree, Qt::Key_N, Qt::ControlModifier);
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    QTest::keyClick(e.shortcutTree, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(e.findDialog->isVisible());
    e.findDialog->close();
}

// The find dialog steps aside from the row it found.
TEST_F(ShortcutEditorTest, TheFindDialogDoesNotCoverTheRowItFound)
{
    std::vector<std::tuple<std::string, TProgramType, std::string>> many;
    for (int i = 0; i < 12; ++i) many.emplace_back("word" + std::to_string(i), TProgramType::ptProcess, "p");
    many.emplace_back("target", TProgramType::ptProcess, "p");
    writeShortcuts(many);
    TShortcutEditor e(services);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    e.findAction->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.findDialog));
    for (const bool low : {false, true}) {
        e.shortcutTree->collapseAll();
        // The dialog over the list, where the found row will be.
        QTreeWidgetItem *target = e.GroupRow(0)->child(12);
        e.GroupRow(0)->setExpanded(true);
        e.shortcutTree->scrollToItem(target);
        const QRect item = e.shortcutTree->visualItemRect(target);
        const QPoint rowAt = e.shortcutTree->viewport()->mapToGlobal(item.center());
        e.findDialog->move(rowAt - QPoint(e.findDialog->width() / 2, low ? e.findDialog->height() - 5 : 5));
        QTest::qWait(100);
        e.shortcutTree->collapseAll();
        e.findDialog->findEdit->setText(QStringLiteral("target"));
        e.findDialog->findNextButton->click();
        QTest::qWait(100);
        ASSERT_EQ(e.shortcutTree->currentItem(), target);
        const QRect found = e.shortcutTree->visualItemRect(target);
        const QRect rowRect(e.shortcutTree->viewport()->mapToGlobal(found.topLeft()), found.size());
        EXPECT_FALSE(e.findDialog->frameGeometry().intersects(rowRect))
            << low << " row " << rowRect.y() << ".." << rowRect.bottom() << " dialog "
            << e.findDialog->frameGeometry().y() << ".." << e.findDialog->frameGeometry().bottom();
    }
    e.findDialog->close();
}

// Import and Export start among the user's documents; Export suggests a name.
TEST_F(ShortcutEditorTest, FileDialogsStartInTheDocumentsFolder)
{
    home.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    fs::create_directories(home.path() / "Docs");
    writeShortcuts({{"a", TProgramType::ptProcess, "x"}});
    TShortcutEditor e(services);
    QString importFolder, exportFolder, exportName;
    script.Then<QFileDialog>([&](QFileDialog &d) {
        importFolder = d.directory().absolutePath();
        d.reject();
    });
    e.importAction->trigger();
    script.Then<QFileDialog>([&](QFileDialog &d) {
        exportFolder = d.directory().absolutePath();
        if (auto *name = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) exportName = name->text();
        d.reject();
    });
    e.exportAction->trigger();
    const QString docs = QString::fromStdString((home.path() / "Docs").string());
    EXPECT_EQ(importFolder, docs);
    EXPECT_EQ(exportFolder, docs);
    EXPECT_EQ(exportName, "Quorvane Shortcuts.plist");
}

TEST_F(ShortcutEditorTest, ExpandAndCollapseAll)
{
    TShortcutEditor e(services);
    e.expandAction->trigger();
    EXPECT_EQ(expanded(e), (std::vector<bool>{true, true, true}));
    e.collapseAction->trigger();
    EXPECT_EQ(expanded(e), (std::vector<bool>{false, false, false}));
}

TEST_F(ShortcutEditorTest, OptionsHelpAndAbout)
{
    home.write(".config/Quorvane/Options.ini", "[Options]\nDelay=700\n");
    TShortcutEditor e(services);
    script.Then<TOptionsDialog>([](TOptionsDialog &d) {
        d.delayEdit->setText(QStringLiteral("900"));
        d.saveButton->click();
    });
    e.optionsAction->trigger();
    TOptions o;
    LoadOptions(o);
    EXPECT_EQ(o.Delay, 900);

    e.helpAction->trigger();
    ASSERT_EQ(shell.Targets().size(), 1u);
    EXPECT_EQ(fs::path(shell.Targets()[0]).filename(), "QvrnDeza.html");
    EXPECT_TRUE(fs::exists(shell.Targets()[0]));

    std::string title;
    script.Box(QMessageBox::Ok, nullptr, &title);
    e.aboutAction->trigger();
    EXPECT_EQ(title, "Quorvane Deza");
}

TEST_F(ShortcutEditorTest, TheAutomaticUpdateCheckComesOnceASecondAfterTheEditorIsShown)
{
    due = true;
    {
        // Hidden, for one action: no check, and the schedule is not asked (not used up).
        TShortcutEditor hidden(services);
        QTest::qWait(1300);
        EXPECT_EQ(dueAsked, 0);
        EXPECT_EQ(updateChecks, 0);
    }
    TShortcutEditor e(services);
    e.show();
    EXPECT_EQ(dueAsked, 1);
    EXPECT_TRUE(e.updateCheckTimer->isActive());
    EXPECT_EQ(e.updateCheckTimer->interval(), 1000);
    EXPECT_TRUE(WaitUntil([&] { return updateChecks == 1; }, 3000));
    QTest::qWait(1300);
    EXPECT_EQ(updateChecks, 1);
    e.hide();
    e.show();
    EXPECT_EQ(dueAsked, 1);

    due = false;
    TShortcutEditor notDue(services);
    notDue.show();
    EXPECT_FALSE(notDue.updateCheckTimer->isActive());
    e.checkUpdateAction->trigger();
    EXPECT_EQ(updateChecks, 2);
}

} // namespace
