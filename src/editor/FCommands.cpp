/*
 * Runs the shortcut editor window: it loads the shortcut list from the profile file and shows it
 * as a tree of three group rows (Programs, Text, Scripts) whose children are the records. The user
 * can add, edit, delete, find, import and export shortcuts. Each row stores the address of its
 * record, so every change to the list is followed by a save and a full RefreshTree, and the rows
 * are cleared before the records go. Menu and toolbar commands are QActions whose handlers run
 * through Guarded, which shows any std::exception in an error box.
 */
#include "FCommands.h"

#include "FAddEditProgram.h"
#include "base/AppTitle.h"
#include "base/DataDir.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"
#include "diag/DbugIntf.h"
#include "platform/ini/AtomicFile.h"
#include "platform/shell/IShell.h"
#include "platform/shell/LinuxShell.h"
#include "settings/CommonPath.h"
#include "settings/FOptions.h"
#include "store/UCmdProfiles.h"
#include "update/FCheckUpdate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

// A path counts as full when it starts with two backslashes, has a colon as its second character
// or starts with a slash. So "C:\x", "\\srv\a" and "/bin/sh" are full and "notepad" is not. Any
// string shorter than two characters, even "/", is not full.
bool IsFullPath(const std::string &s)
{
    if (s.size() < 2) return false;
    return s.compare(0, 2, "\\\\") == 0 || s[1] == ':' || s[0] == '/';
}

// The Operation column shows only the last part of a full path, after its final backslash, colon
// or slash, so "C:\Tools\app.exe" shows "app.exe". When nothing follows the last separator, as in
// "C:", the whole name is kept.
std::string OperationText(const TProgramProfile &p)
{
    if (!IsFullPath(p.ProgramName)) return p.ProgramName;
    const std::size_t cut = p.ProgramName.find_last_of("\\:/");
    const std::string name = cut == std::string::npos ? p.ProgramName : p.ProgramName.substr(cut + 1);
    return name.empty() ? p.ProgramName : name;
}

namespace {

// printf-style filling of the fixed message formats (%d and %s only).
std::string format(const char *pattern, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    for (const char *c = pattern; *c; ++c) {
        // Each %d or %s takes the next argument in order, whatever its type letter, so "%d of %s"
        // with {"3","5"} gives "3 of 5". Once the arguments run out, further placeholders are
        // copied as they stand, and a lone % passes through.
        if (*c == '%' && (c[1] == 'd' || c[1] == 's') && next != args.end()) {
            out += *next++;
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

} // namespace

std::string ImportMessage(bool succeeded, int total, int added, const std::string &failure)
{
    // A failed import shows only the failure text in the failure format.
    if (!succeeded) return format(kImportFailedMessage, {failure});
    if (added == total) return format(kImportedAllMessage, {std::to_string(added), std::to_string(total)});
    // A partial import fills four placeholders in order. With 5 records read and 3 added, the
    // arguments are "2", a lone CR that becomes a line break in the message, "3" and "5".
    return format(kImportedPartlyMessage,
                  {std::to_string(total - added), "\r", std::to_string(added), std::to_string(total)});
}

bool SaveShortcutFile(QWidget *parent, TProgramProfileList &list, const std::string &file)
{
    std::string error;
    // On failure the reason from SaveToFile follows the fixed message after a CR; the caller gets
    // false only after the box is closed.
    if (list.SaveToFile(file, &error)) return true;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle),
                    MessageText(std::string(kShortcutsNotSavedMessage) + "\r" + error), QMessageBox::Ok, parent);
    box.exec();
    return false;
}

// ---- find dialog ------------------------------------------------------------------

TFindDialog::TFindDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Find"));
    auto *label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    label->setBuddy(txtFind);
    cbWholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    rbUp = new QRadioButton(QStringLiteral("&Up"), direction);
    rbDown = new QRadioButton(QStringLiteral("&Down"), direction);
    rbDown->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(rbUp);
    dirLayout->addWidget(rbDown);
    btFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    btFindNext->setObjectName(QStringLiteral("btFindNext"));
    btFindNext->setDefault(true);
    // Find Next starts disabled, and the textChanged connection below enables it only while the
    // field holds text, so an empty search is never sent.
    btFindNext->setEnabled(false);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(txtFind, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(row);
    auto *options = new QHBoxLayout;
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(cbWholeWord);
    boxes->addWidget(cbMatchCase);
    options->addLayout(boxes);
    options->addWidget(direction);
    left->addLayout(options);
    auto *right = new QVBoxLayout;
    right->addWidget(btFindNext);
    right->addWidget(btCancel);
    right->addStretch(1);
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);

    connect(txtFind, &QLineEdit::textChanged, this, [this] { btFindNext->setEnabled(!txtFind->text().isEmpty()); });
    // The button emits the dialog's Find signal, which the editor turns into a search. Cancel only
    // closes the dialog, so its text and options are still there the next time it is shown.
    connect(btFindNext, &QPushButton::clicked, this, &TFindDialog::Find);
    connect(btCancel, &QPushButton::clicked, this, &TFindDialog::close);
}

QString TFindDialog::FindText() const { return txtFind->text(); }

// ---- editor -----------------------------------------------------------------------

namespace {

// The role under which each tree row keeps its record's address as a quintptr; RecordOf reads it
// back.
constexpr int kRecordRole = Qt::UserRole + 1;
// Indexes into FGroupRows, in the order the group rows are added to the tree.
enum TGroup { gPrograms = 0, gText = 1, gScripts = 2 };

QIcon actionIcon(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback)
{
    // Uses the desktop theme's icon when there is one, and otherwise the style's standard pixmap.
    return QIcon::fromTheme(QString::fromLatin1(themeName), w->style()->standardIcon(fallback));
}

// A menu item with a caption of its own for an action: it runs the action and follows
// its enabled and visible states.
QAction *menuItem(QMenu *menu, const char *caption, QAction *action)
{
    QAction *item = menu->addAction(QString::fromLatin1(caption));
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    // The item follows the action's later changes too. Disabling actEditSelectedProcessProfile
    // therefore disables its items in the Shortcut menu and in the popup menu.
    QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    QObject::connect(action, &QAction::visibleChanged, item, [item, action] { item->setVisible(action->isVisible()); });
    return item;
}

} // namespace

TFrmCommandEditor::TFrmCommandEditor(const TEditorServices &services, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      FServices(services)
{
    setObjectName(QStringLiteral("FrmCommandEditor"));
    setWindowTitle(QString::fromLatin1(kEditorCaption));
    setSizeGripEnabled(false);

    auto action = [this](const char *name, const char *caption, const QIcon &icon,
                         void (TFrmCommandEditor::*handler)()) {
        auto *a = new QAction(icon, QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        // Every action made by this helper runs its handler inside Guarded; actExit is made
        // separately and closes the window directly.
        connect(a, &QAction::triggered, this, [this, handler] { Guarded(handler); });
        return a;
    };
    actAddProcessProfile = action("actAddProcessProfile", "Add Process Profile",
                                  actionIcon(this, "list-add", QStyle::SP_FileIcon),
                                  &TFrmCommandEditor::actAddProcessProfileExecute);
    actEditSelectedProcessProfile = action("actEditSelectedProcessProfile", "Edit Selected Process Profile",
                                           actionIcon(this, "document-edit", QStyle::SP_FileDialogDetailedView),
                                           &TFrmCommandEditor::actEditSelectedProcessProfileExecute);
    actDeleteSelectedProcessProfile = action("actDeleteSelectedProcessProfile", "Delete Selected Process Profile",
                                             actionIcon(this, "edit-delete", QStyle::SP_TrashIcon),
                                             &TFrmCommandEditor::actDeleteSelectedProcessProfileExecute);
    actExportSetting = action("actExportSetting", "Export Settings", QIcon(), &TFrmCommandEditor::actExportSettingExecute);
    actImportSetting = action("actImportSetting", "Import Settings", QIcon(), &TFrmCommandEditor::actImportSettingExecute);
    actOptions = action("actOptions", "Options", QIcon(), &TFrmCommandEditor::actOptionsExecute);
    actExit = new QAction(QStringLiteral("Exit"), this);
    actExit->setObjectName(QStringLiteral("actExit"));
    connect(actExit, &QAction::triggered, this, &TFrmCommandEditor::close);
    actFind = action("actFind", "Find", actionIcon(this, "edit-find", QStyle::SP_FileDialogContentsView),
                     &TFrmCommandEditor::actFindExecute);
    tbExpand = action("tbExpand", "Expand All", actionIcon(this, "go-down", QStyle::SP_ArrowDown),
                      &TFrmCommandEditor::tbExpandClick);
    tbCollapse = action("tbCollapse", "Collapse All", actionIcon(this, "go-next", QStyle::SP_ArrowRight),
                        &TFrmCommandEditor::tbCollapseClick);
    actHelp = action("actHelp", "Help", actionIcon(this, "help-contents", QStyle::SP_DialogHelpButton),
                     &TFrmCommandEditor::actHelpExecute);
    actCheckForUpdates = action("actCheckForUpdates", "Check For Updates", QIcon(),
                                &TFrmCommandEditor::actCheckForUpdatesExecute);
    actAbout = action("actAbout", "About", actionIcon(this, "help-about", QStyle::SP_MessageBoxInformation),
                      &TFrmCommandEditor::actAboutExecute);
    // Toolbar buttons show only their image, the caption is their hint.
    for (QAction *a : {actAddProcessProfile, actEditSelectedProcessProfile, actDeleteSelectedProcessProfile, actFind,
                       tbExpand, tbCollapse, actHelp, actAbout})
        a->setToolTip(a->text());

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->addAction(actExportSetting);
    File1->addAction(actImportSetting);
    File1->addSeparator();
    File1->addAction(actOptions);
    File1->addSeparator();
    File1->addAction(actExit);
    Shortcut1 = MainMenu1->addMenu(QStringLiteral("Shortcut"));
    menuItem(Shortcut1, "Add a Shortcut", actAddProcessProfile);
    menuItem(Shortcut1, "Edit Selected Shortcut", actEditSelectedProcessProfile);
    menuItem(Shortcut1, "Delete Selected Shortcut", actDeleteSelectedProcessProfile);
    Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
    Help1->addAction(actHelp);
    Help1->addSeparator();
    Help1->addAction(actCheckForUpdates);
    Help1->addSeparator();
    Help1->addAction(actAbout);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addAction(actAddProcessProfile);
    ToolBar1->addAction(actEditSelectedProcessProfile);
    ToolBar1->addAction(actDeleteSelectedProcessProfile);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actFind);
    ToolBar1->addSeparator();
    ToolBar1->addAction(tbExpand);
    ToolBar1->addAction(tbCollapse);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actHelp);
    ToolBar1->addAction(actAbout);

    vtProcessList = new QTreeWidget(this);
    vtProcessList->setObjectName(QStringLiteral("vtProcessList"));
    vtProcessList->setColumnCount(2);
    vtProcessList->setHeaderLabels({QStringLiteral("Shortcut"), QStringLiteral("Operation")});
    vtProcessList->setColumnWidth(0, 175);
    vtProcessList->setColumnWidth(1, 210);
    vtProcessList->setSortingEnabled(false);
    vtProcessList->setSelectionMode(QAbstractItemView::SingleSelection);
    vtProcessList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtProcessList->setExpandsOnDoubleClick(true);
    vtProcessList->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    menuItem(PopupMenu1, "Edit Selected Shortcut", actEditSelectedProcessProfile);
    menuItem(PopupMenu1, "Delete Selected Shortcut", actDeleteSelectedProcessProfile);

    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbPanel0 = new QLabel(sbMain);
    sbPanel0->setFixedWidth(250);
    sbPanel1 = new QLabel(sbMain);
    sbPanel1->setFixedWidth(50);
    sbMain->addWidget(sbPanel0);
    sbMain->addWidget(sbPanel1);
    sbMain->setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    layout->addWidget(vtProcessList, 1);
    layout->addWidget(sbMain);
    resize(440, 420);

    FindDialog1 = new TFindDialog(this);
    connect(FindDialog1, &TFindDialog::Find, this, [this] { FindDialog1Find(); });

    tmrCheckUpdates = new QTimer(this);
    tmrCheckUpdates->setObjectName(QStringLiteral("tmrCheckUpdates"));
    // Only the interval is set here; the timer is started, or not, by SetUpCheckUpdatesTimer when
    // the window is first shown.
    tmrCheckUpdates->setInterval(1000);

    // Each change of the current row re-evaluates whether edit and delete are enabled.
    connect(vtProcessList, &QTreeWidget::currentItemChanged, this, [this] { actEditSelectedProcessProfileUpdate(); });
    connect(vtProcessList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) {
        const TProgramProfile *record = RecordOf(row);
        // Double-clicking a group or marker row only expands or collapses it; only record rows
        // open the edit dialog.
        if (record && !record->RootNode) actEditSelectedProcessProfile->trigger();
    });
    connect(vtProcessList, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The row under the cursor becomes current first, so the popup's actions act on it; a
        // click on empty space leaves the current row as it was.
        if (QTreeWidgetItem *row = vtProcessList->itemAt(at)) vtProcessList->setCurrentItem(row);
        PopupMenu1->popup(vtProcessList->viewport()->mapToGlobal(at));
    });

    // The actions, tree and status bar must exist before FormCreate, because RefreshTree writes to
    // the tree and the status bar.
    FormCreate();
}

TFrmCommandEditor::~TFrmCommandEditor()
{
    // The rows refer to the records: they go first.
    vtProcessList->clear();
}

void TFrmCommandEditor::FormCreate()
{
    // The marker records must exist before RefreshTree, which dereferences them for the group rows
    // and the empty-group rows. They are not in FList, so they are never saved or searched.
    FList = std::make_unique<TProgramProfileList>();
    FList->LoadFromFile(ProfilesFilePath());
    FProgramsMarker = TProgramProfile::CreateRoot("Programs", TProgramType::ptProcess);
    FTextMarker = TProgramProfile::CreateRoot("Text", TProgramType::ptText);
    FScriptsMarker = TProgramProfile::CreateRoot("Scripts", TProgramType::ptScript);
    FNoItemsMarker = TProgramProfile::CreateRoot(kNoItemsFound, TProgramType::ptProcess);
    RefreshTree();
    // On this first call RefreshTree leaves no current row and every group collapsed, so Programs
    // is opened and selected here.
    GroupRow(gPrograms)->setExpanded(true);
    vtProcessList->setCurrentItem(GroupRow(gPrograms));
}

void TFrmCommandEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring and the update check happen on the first show only; later shows keep the window
    // where the user left it.
    if (FShownOnce) return;
    FShownOnce = true;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Centres the frame on the primary screen's available area. For example, a 1920 by 1040
        // area and a 440 by 450 frame put the corner at (740, 295).
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    }
    // The automatic check belongs to an editor the user sees: a hidden one, created for a
    // single action, neither starts a check nor uses up the schedule.
    const bool due = FServices.UpdateCheckDue ? FServices.UpdateCheckDue() : IsUpdateCheckDue();
    // An UpdateCheckDue hook in the services decides when one is given, and only otherwise
    // IsUpdateCheckDue. The answer and a trigger of actCheckForUpdates are handed to
    // SetUpCheckUpdatesTimer.
    SetUpCheckUpdatesTimer(*tmrCheckUpdates, due, [this] { actCheckForUpdates->trigger(); });
}

// Message boxes and sub-dialogs hang off the editor only while it is visible; a hidden editor
// lends them its own parent, which may be null.
QWidget *TFrmCommandEditor::DialogParent() { return isVisible() ? this : parentWidget(); }

void TFrmCommandEditor::reject()
{
    // The find dialog is a separate window, so it is closed together with the editor.
    FindDialog1->close();
    QDialog::reject();
}

void TFrmCommandEditor::Guarded(void (TFrmCommandEditor::*handler)())
{
    // Only exceptions derived from std::exception are caught and shown here.
    try {
        (this->*handler)();
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void TFrmCommandEditor::ShowError(const std::exception &e)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()), QMessageBox::Ok,
                    DialogParent());
    box.exec();
}

// The result is not used; SaveShortcutFile has already shown any failure.
void TFrmCommandEditor::Save() { SaveShortcutFile(DialogParent(), *FList, ProfilesFilePath()); }

// ---- the tree ---------------------------------------------------------------------

TProgramProfile *TFrmCommandEditor::RecordOf(const QTreeWidgetItem *row) const
{
    if (!row) return nullptr;
    // Rows made by RefreshTree always carry the role; a row without it gives a zero address and so
    // a null record.
    return reinterpret_cast<TProgramProfile *>(row->data(0, kRecordRole).value<quintptr>());
}

QTreeWidgetItem *TFrmCommandEditor::RowOf(const TProgramProfile *record) const
{
    // Only children of the group rows are searched, in tree order. For the shared no-items marker,
    // the first such row is returned.
    for (QTreeWidgetItem *group : FGroupRows) {
        if (!group) continue;
        for (int i = 0; i < group->childCount(); ++i)
            if (RecordOf(group->child(i)) == record) return group->child(i);
    }
    return nullptr;
}

void TFrmCommandEditor::RefreshTree()
{
    // Expansion is remembered per group across the rebuild; before the first build there are no
    // group rows, so every group starts collapsed.
    std::array<bool, 3> expanded{};
    for (std::size_t g = 0; g < FGroupRows.size(); ++g) expanded[g] = FGroupRows[g] && FGroupRows[g]->isExpanded();

    // Painting is held off during the rebuild, and the current row is dropped before the rows are
    // deleted.
    vtProcessList->setUpdatesEnabled(false);
    vtProcessList->setCurrentItem(nullptr);
    vtProcessList->clear();
    FGroupRows = {};

    auto addRow = [this](QTreeWidgetItem *parent, TProgramProfile *record) {
        auto *row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vtProcessList);
        // The row holds the record's address, not a copy. It stays valid only until the list
        // changes, which is why every change ends in RefreshTree.
        row->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
        row->setText(0, QString::fromStdString(record->HeaderName));
        if (record->RootNode) {
            QFont bold = row->font(0);
            bold.setBold(true);
            row->setFont(0, bold);
            row->setFont(1, bold);
        } else {
            row->setText(1, QString::fromStdString(OperationText(*record)));
        }
        return row;
    };
    FGroupRows[gPrograms] = addRow(nullptr, FProgramsMarker.get());
    FGroupRows[gText] = addRow(nullptr, FTextMarker.get());
    FGroupRows[gScripts] = addRow(nullptr, FScriptsMarker.get());

    std::array<int, 3> counts{};
    for (int i = 0; i < FList->Count(); ++i) {
        TProgramProfile *p = FList->Items(i);
        int group = -1;
        switch (p->ProgramType) {
        case TProgramType::ptProcess: group = gPrograms; break;
        case TProgramType::ptText: group = gText; break;
        case TProgramType::ptScript: group = gScripts; break;
        default: break; // no row for a shortcut of no known kind
        }
        if (group < 0) continue;
        // Within each group, rows follow the list's order.
        addRow(FGroupRows[static_cast<std::size_t>(group)], p);
        ++counts[static_cast<std::size_t>(group)];
    }
    // A group with no records gets one row for the shared no-items marker. That marker is a root
    // node, so edit and delete stay disabled on it.
    for (std::size_t g = 0; g < FGroupRows.size(); ++g)
        if (counts[g] == 0) addRow(FGroupRows[g], FNoItemsMarker.get());

    // With 2 programs, no text and 1 script, the status reads "Programs - 2 Text -0 Script - 1";
    // marker rows are not counted.
    const std::string status = "Programs - " + std::to_string(counts[gPrograms]) + " Text -" +
                               std::to_string(counts[gText]) + " Script - " + std::to_string(counts[gScripts]);
    sbPanel0->setText(QString::fromStdString(status));
    for (std::size_t g = 0; g < FGroupRows.size(); ++g) FGroupRows[g]->setExpanded(expanded[g]);
    // Nothing is current after a rebuild, so the user must pick a row again before editing or
    // deleting.
    vtProcessList->setCurrentItem(nullptr);
    vtProcessList->setUpdatesEnabled(true);
    TraceMessage(status);
}

QString TFrmCommandEditor::StatusText() const { return sbPanel0->text(); }

void TFrmCommandEditor::actEditSelectedProcessProfileUpdate()
{
    const TProgramProfile *record = RecordOf(vtProcessList->currentItem());
    // With no current row, as after each rebuild, the two actions keep their last state; group and
    // marker rows disable them.
    if (!record) return;
    actEditSelectedProcessProfile->setEnabled(!record->RootNode);
    actDeleteSelectedProcessProfile->setEnabled(!record->RootNode);
}

void TFrmCommandEditor::tbExpandClick()
{
    // FGroupRows is filled by each RefreshTree, and FormCreate runs one before the window can
    // receive this action.
    for (QTreeWidgetItem *group : FGroupRows) group->setExpanded(true);
}

void TFrmCommandEditor::tbCollapseClick()
{
    for (QTreeWidgetItem *group : FGroupRows) group->setExpanded(false);
}

// ---- add, edit, delete ------------------------------------------------------------

void TFrmCommandEditor::actAddProcessProfileExecute()
{
    const TProgramProfile *focused = RecordOf(vtProcessList->currentItem());
    // The new record takes the type of the focused row: on the Text group or on a text record the
    // dialog opens as Text. With no current row it opens as Program.
    const TProgramType preset = focused ? focused->ProgramType : TProgramType::ptProcess;
    TraceMessage("actAddProcessProfileExecute - Profile Count = " + std::to_string(FList->Count()));
    auto record = TProgramProfile::CreateNew("", preset, "");
    {
        // The dialog lives in its own block, so it is destroyed before the tree is rebuilt.
        TFrmAddEditProgram dialog(FServices, DialogParent());
        if (dialog.ShowModalAndAdd(*record, *FList)) {
            // Only a confirmed record joins the list, which takes ownership through the move, and
            // the list is saved at once.
            FList->Add(std::move(record));
            Save();
            TraceMessage("Profile Add - Current Count " + std::to_string(FList->Count()));
        } else {
            record.reset();
            TraceMessage("Profile Add - Cancelled - Count = " + std::to_string(FList->Count()));
        }
    }
    RefreshTree();
}

void TFrmCommandEditor::actEditSelectedProcessProfileExecute()
{
    TProgramProfile *record = RecordOf(vtProcessList->currentItem());
    if (!record || record->RootNode) return;
    TraceMessage("Profile to be Edited - Info = " + record->InfoString());
    {
        TFrmAddEditProgram dialog(FServices, DialogParent());
        // The dialog writes into the listed record in place. The tree is rebuilt either way, so
        // the Operation column shows any new program name.
        if (dialog.ShowModalAndEdit(*record, *FList)) {
            Save();
            TraceMessage("Profile Edited - New Info = " + record->InfoString());
        } else {
            TraceMessage("Profile Add - Cancelled - Count = " + std::to_string(FList->Count()));
        }
    }
    RefreshTree();
}

void TFrmCommandEditor::actDeleteSelectedProcessProfileExecute()
{
    TProgramProfile *record = RecordOf(vtProcessList->currentItem());
    if (!record || record->RootNode) return;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppTitle), MessageText(kDeleteQuestion),
                    QMessageBox::Yes | QMessageBox::No, DialogParent());
    if (box.exec() != QMessageBox::Yes) return;
    TraceMessage("Profile Deletion Info = " + record->InfoString() +
                 " Profile List Count = " + std::to_string(FList->Count()));
    // The key is copied first because the record it comes from is in the list being changed. Until
    // RefreshTree, the rows still hold the deleted record's address, so nothing in between may
    // read the tree. A throw from DeleteByKey reaches Guarded before Save, so the file is left as
    // it was.
    const std::string key = record->Key;
    FList->DeleteByKey(key); // raises for a key no longer in the list
    Save();
    TraceMessage("Profile Deletion New Profile List Count = " + std::to_string(FList->Count()));
    RefreshTree();
}

// ---- import and export ------------------------------------------------------------

void TFrmCommandEditor::actImportSettingExecute()
{
    QFileDialog odlg(DialogParent(), QStringLiteral("Import Settings"));
    odlg.setObjectName(QStringLiteral("odlg"));
    odlg.setAcceptMode(QFileDialog::AcceptOpen);
    odlg.setFileMode(QFileDialog::ExistingFile);
    odlg.setOption(QFileDialog::HideNameFilterDetails);
    odlg.setNameFilters({QStringLiteral("Settings File (*.*.plist) (*.plist)"), QStringLiteral("All Files (*)")});
    odlg.setDefaultSuffix(QStringLiteral("plist"));
    // Cancelling, or choosing no file, changes nothing.
    if (odlg.exec() != QDialog::Accepted || odlg.selectedFiles().isEmpty()) return;
    const std::string file = odlg.selectedFiles().first().toStdString();

    int total = 0, added = 0;
    std::string failure;
    // ImportFromFile fills total, added and failure, which ImportMessage turns into the report.
    const bool ok = FList->ImportFromFile(file, total, added, failure);
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle),
                    MessageText(ImportMessage(ok, total, added, failure)), QMessageBox::Ok, DialogParent());
    box.exec();
    // After the report, the list is saved and the tree rebuilt whatever the import's outcome.
    Save();
    RefreshTree();
}

void TFrmCommandEditor::actExportSettingExecute()
{
    QFileDialog sdlg(DialogParent(), QStringLiteral("Export Settings"));
    sdlg.setObjectName(QStringLiteral("sdlg"));
    sdlg.setAcceptMode(QFileDialog::AcceptSave);
    sdlg.setFileMode(QFileDialog::AnyFile);
    sdlg.setOption(QFileDialog::HideNameFilterDetails);
    sdlg.setNameFilters({QStringLiteral("Settings File (*.plist)"), QStringLiteral("All Files (*)")});
    sdlg.setDefaultSuffix(QStringLiteral("plist"));
    if (sdlg.exec() != QDialog::Accepted || sdlg.selectedFiles().isEmpty()) return;
    const std::string target = sdlg.selectedFiles().first().toStdString();

    // The shortcut file as saved after the last change, copied whole: the target holds
    // either its old contents or the new ones, never a part.
    std::string error;
    // The export copies the profile file on disk, which each change saves as it is made, and not
    // the list in memory.
    std::ifstream in(ProfilesFilePath(), std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened gives errno's text. Copying an empty file sets failbit because
    // nothing was inserted, but peek then sees end of file, so no error is raised and an empty
    // target is written.
    if (!in) error = std::strerror(errno);
    else if (!(content << in.rdbuf()) && in.peek() != std::char_traits<char>::eof()) error = std::strerror(EIO);
    // A read-only file (no write permission for anyone, or none for this user) is
    // refused, as the dialog promises, although the folder would let it be replaced; root
    // is refused too, as a read-only mark is a wish and not only a permission.
    struct stat st {};
    // When stat fails, as for a target that does not exist yet, the permission check is skipped
    // and a new file may be written.
    if (error.empty() && ::stat(target.c_str(), &st) == 0 &&
        ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
        error = std::strerror(EACCES);
    // WriteFileAtomically runs only when reading and the permission check found nothing, and it
    // reports into the same error string.
    if (error.empty()) WriteFileAtomically(target, content.str(), &error);
    if (error.empty()) return;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle),
                    MessageText(std::string(kExportFailedMessage) + error), QMessageBox::Ok, DialogParent());
    box.exec();
    TraceMessage("Error Copying Profile File = " + target + " Error Info= " + error);
}

// ---- find -------------------------------------------------------------------------

int TFrmCommandEditor::FindShortcut(const std::string &text) const
{
    // The match is case-insensitive for ASCII letters only and looks for a substring of the
    // shortcut word or the program name. The first record in list order wins, and the answer is
    // its list index, or -1 when nothing matches.
    const std::string wanted = LowerAscii(text);
    for (int i = 0; i < FList->Count(); ++i) {
        const TProgramProfile *p = FList->Items(i);
        if (p->ProgramType == TProgramType::ptUnknown) continue; // kept in the file, not shown in the tree
        if (LowerAscii(p->HeaderName).find(wanted) != std::string::npos ||
            LowerAscii(p->ProgramName).find(wanted) != std::string::npos)
            return i;
    }
    return -1;
}

void TFrmCommandEditor::actFindExecute()
{
    // The find dialog is modeless, so it is shown and raised rather than executed. Its text is
    // selected so that typing replaces the last search.
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
    FindDialog1->txtFind->setFocus();
    FindDialog1->txtFind->selectAll();
}

int TFrmCommandEditor::FindDialog1Find()
{
    const std::string text = FindDialog1->FindText().toStdString();
    const int index = FindShortcut(text);
    // A found record has a row, since records of unknown type, the only ones without rows, are
    // skipped by FindShortcut.
    QTreeWidgetItem *row = index >= 0 ? RowOf(FList->Items(index)) : nullptr;
    if (!row) {
        // The not-found box is parented to the find dialog so it appears over it; the index, -1
        // here when nothing matched, is returned either way.
        QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppTitle),
                        QStringLiteral("Cannot find \"%1\"").arg(FindDialog1->FindText()), QMessageBox::Ok,
                        FindDialog1);
        box.exec();
        return index;
    }
    // A record row's parent is always a group row, so the group is opened before the row is
    // selected and scrolled into view.
    row->parent()->setExpanded(true);
    vtProcessList->setCurrentItem(row);
    vtProcessList->scrollToItem(row);
    return index;
}

// ---- options, help, about, updates ------------------------------------------------

void TFrmCommandEditor::actOptionsExecute() { RunOptionsDialog(DialogParent()); }

void TFrmCommandEditor::actHelpExecute()
{
    // Help opens a page from the data folder through the services' shell only when one is given;
    // without a shell nothing happens.
    if (FServices.Shell) FServices.Shell->Open(QvDataFile("QvrnDeza.html"), std::string()); // failure ignored
}

void TFrmCommandEditor::actAboutExecute()
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppTitle),
                    QStringLiteral("<b>%1</b> %2<br><br>The shortcut editor: the words you write and what they "
                                   "start, type or run.")
                        .arg(QString::fromLatin1(kAppTitle), QCoreApplication::applicationVersion()),
                    QMessageBox::Ok, DialogParent());
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void TFrmCommandEditor::actCheckForUpdatesExecute()
{
    // An update-check hook in the services comes first, then the services' shell. Only when
    // neither exists is a TLinuxShell made for this call.
    if (FServices.CheckForUpdates) {
        FServices.CheckForUpdates(DialogParent());
        return;
    }
    if (FServices.Shell) {
        RunUpdateDialog(*FServices.Shell, DialogParent());
        return;
    }
    TLinuxShell shell;
    RunUpdateDialog(shell, DialogParent());
}
