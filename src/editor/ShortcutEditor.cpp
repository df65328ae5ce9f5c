#include "ShortcutEditor.h"

#include "InkTeachingDialog.h"
#include "ShortcutDialog.h"
#include "base/AppTitle.h"
#include "base/InstalledData.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"
#include "diag/TraceChannel.h"
#include "platform/ini/AtomicFile.h"
#include "platform/shell/IShell.h"
#include "platform/shell/LinuxShell.h"
#include "settings/MessageBox.h"
#include "settings/OptionsDialog.h"
#include "settings/UserDataFolder.h"
#include "store/Shortcut.h"
#include "update/UpdateCheckDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

bool IsFullPath(const std::string &s)
{
    if (s.size() < 2) return false;
    return s.compare(0, 2, "\\\\") == 0 || s[1] == ':' || s[0] == '/';
}

std::string OperationText(const TShortcut &p)
{
    if (p.ProgramType == TProgramType::ptText) {
        // The keystrokes, as they are typed: an Enter between two lines.
        std::string keys;
        for (std::size_t i = 0; i < p.Script.size(); ++i) keys += (i ? "{ENTER}" : "") + p.Script[i];
        return keys;
    }
    if (p.ProgramType == TProgramType::ptScript) {
        for (const std::string &line : p.Script)
            if (!Trim(line).empty()) return Trim(line);
        return std::string();
    }
    if (!IsFullPath(p.ProgramName)) return p.ProgramName;
    const std::size_t cut = p.ProgramName.find_last_of("\\:/");
    const std::string name = cut == std::string::npos ? p.ProgramName : p.ProgramName.substr(cut + 1);
    return name.empty() ? p.ProgramName : name;
}

std::string ApplicationsText(const TShortcut &p) { return JoinApplicationIds(p.Applications); }

namespace {

// printf-style filling of the fixed message formats (%d and %s only).
std::string format(const char *pattern, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    for (const char *c = pattern; *c; ++c) {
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

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

std::string DeleteQuestion(const TShortcut &p) { return format(kDeleteQuestion, {p.HeaderName}); }

std::string ImportMessage(bool succeeded, int total, int added, const std::string &failure)
{
    if (!succeeded) return format(kImportFailedMessage, {failure});
    if (added == total) return format(kImportedAllMessage, {std::to_string(added), std::to_string(total)});
    return format(added == 0 ? kImportedNoneMessage : kImportedPartlyMessage,
                  {std::to_string(total - added), "\r", std::to_string(added), std::to_string(total)});
}

bool SaveShortcutFile(QWidget *parent, TShortcutList &list, const std::string &file)
{
    std::string error;
    if (list.SaveToFile(file, &error)) return true;
    ShowMessageBox(parent, QMessageBox::Critical, QString::fromLatin1(kAppTitle),
                   MessageText(std::string(kShortcutsNotSavedMessage) + "\r" + error));
    return false;
}

// ---- find dialog ------------------------------------------------------------------

TFindDialog::TFindDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(QStringLiteral("Find"));
    auto *label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findEdit = new QLineEdit(this);
    findEdit->setObjectName(QStringLiteral("findEdit"));
    label->setBuddy(findEdit);
    wholeWordBox = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    matchCaseBox = new QCheckBox(QStringLiteral("Match &case"), this);
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    upButton = new QRadioButton(QStringLiteral("&Up"), direction);
    downButton = new QRadioButton(QStringLiteral("&Down"), direction);
    downButton->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(upButton);
    dirLayout->addWidget(downButton);
    findNextButton = new QPushButton(QStringLiteral("&Find Next"), this);
    findNextButton->setObjectName(QStringLiteral("findNextButton"));
    findNextButton->setDefault(true);
    findNextButton->setEnabled(false);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(findEdit, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(row);
    auto *options = new QHBoxLayout;
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(wholeWordBox);
    boxes->addWidget(matchCaseBox);
    options->addLayout(boxes);
    options->addWidget(direction);
    left->addLayout(options);
    auto *right = new QVBoxLayout;
    right->addWidget(findNextButton);
    right->addWidget(cancelButton);
    right->addStretch(1);
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);

    connect(findEdit, &QLineEdit::textChanged, this,
            [this] { findNextButton->setEnabled(!findEdit->text().isEmpty()); });
    connect(findNextButton, &QPushButton::clicked, this, &TFindDialog::Find);
    connect(cancelButton, &QPushButton::clicked, this, &TFindDialog::close);
}

QString TFindDialog::FindText() const { return findEdit->text(); }

// ---- editor -----------------------------------------------------------------------

namespace {

constexpr int kRecordRole = Qt::UserRole + 1;
enum TGroup { gPrograms = 0, gText = 1, gScripts = 2 };

QIcon actionIcon(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), w->style()->standardIcon(fallback));
}

// A plus (Add) or a cross (Delete) in a clear colour, for desktops without an icon theme:
// the style's grey page and bin look like disabled buttons. The disabled look is made
// from it by the style as for any icon.
QIcon signIcon(bool plus)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal m = size * 0.2, w = size * 0.16;
        painter.setPen(
            QPen(plus ? QColor(0x2e, 0x8b, 0x3a) : QColor(0xc6, 0x28, 0x28), w, Qt::SolidLine, Qt::RoundCap));
        if (plus) {
            painter.drawLine(QPointF(size / 2.0, m), QPointF(size / 2.0, size - m));
            painter.drawLine(QPointF(m, size / 2.0), QPointF(size - m, size / 2.0));
        } else {
            painter.drawLine(QPointF(m, m), QPointF(size - m, size - m));
            painter.drawLine(QPointF(size - m, m), QPointF(m, size - m));
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A menu item with a caption of its own for an action: it runs the action and follows
// its enabled and visible states.
QAction *menuItem(QMenu *menu, const char *caption, QAction *action)
{
    QAction *item = menu->addAction(QString::fromLatin1(caption));
    // The action's key is shown beside the item; the action itself answers it.
    item->setShortcut(action->shortcut());
    item->setShortcutContext(Qt::WidgetShortcut);
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    QObject::connect(action, &QAction::visibleChanged, item, [item, action] { item->setVisible(action->isVisible()); });
    return item;
}

} // namespace

TShortcutEditor::TShortcutEditor(const TEditorServices &services, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      FServices(services)
{
    setObjectName(QStringLiteral("FrmCommandEditor"));
    setWindowTitle(QString::fromLatin1(kEditorCaption));
    setSizeGripEnabled(false);

    auto action = [this](const char *name, const char *caption, const QIcon &icon, void (TShortcutEditor::*handler)()) {
        auto *a = new QAction(icon, QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded(handler); });
        return a;
    };
    addShortcutAction =
        action("addShortcutAction", "Add Process Profile", QIcon::fromTheme(QStringLiteral("list-add"), signIcon(true)),
               &TShortcutEditor::onAddShortcut);
    editShortcutAction =
        action("editShortcutAction", "Edit Selected Process Profile",
               actionIcon(this, "document-edit", QStyle::SP_FileDialogDetailedView), &TShortcutEditor::onEditShortcut);
    deleteShortcutAction =
        action("deleteShortcutAction", "Delete Selected Process Profile",
               QIcon::fromTheme(QStringLiteral("edit-delete"), signIcon(false)), &TShortcutEditor::onDeleteShortcut);
    exportAction = action("exportAction", "Export Settings", QIcon(), &TShortcutEditor::onExport);
    importAction = action("importAction", "Import Settings", QIcon(), &TShortcutEditor::onImport);
    optionsAction = action("optionsAction", "Options", QIcon(), &TShortcutEditor::onOptions);
    exitAction = new QAction(QStringLiteral("Exit"), this);
    exitAction->setObjectName(QStringLiteral("exitAction"));
    connect(exitAction, &QAction::triggered, this, &TShortcutEditor::close);
    findAction = action("findAction", "Find", actionIcon(this, "edit-find", QStyle::SP_FileDialogContentsView),
                        &TShortcutEditor::onFind);
    expandAction = action("expandAction", "Expand All", actionIcon(this, "go-down", QStyle::SP_ArrowDown),
                          &TShortcutEditor::onExpandAll);
    collapseAction = action("collapseAction", "Collapse All", actionIcon(this, "go-next", QStyle::SP_ArrowRight),
                            &TShortcutEditor::onCollapseAll);
    helpAction = action("helpAction", "Help", actionIcon(this, "help-contents", QStyle::SP_DialogHelpButton),
                        &TShortcutEditor::onHelp);
    checkUpdateAction = action("checkUpdateAction", "Check For Updates", QIcon(), &TShortcutEditor::onCheckUpdate);
    aboutAction = action("aboutAction", "About", actionIcon(this, "help-about", QStyle::SP_MessageBoxInformation),
                         &TShortcutEditor::onAbout);
    teachAction = action("teachAction", "Teach the Pen Your Hand...", QIcon(), &TShortcutEditor::onTeach);
    // The keys of the commands a user reaches for most.
    addShortcutAction->setShortcut(QKeySequence::New);
    deleteShortcutAction->setShortcut(QKeySequence::Delete);
    findAction->setShortcut(QKeySequence::Find);
    // Toolbar buttons show only their image, the caption (and key) is their hint.
    for (QAction *a : {addShortcutAction, editShortcutAction, deleteShortcutAction, findAction, expandAction,
                       collapseAction, helpAction, aboutAction})
        a->setToolTip(a->shortcut().isEmpty()
                          ? a->text()
                          : a->text() + QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) +
                                QLatin1Char(')'));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    fileMenu = menuBar->addMenu(QStringLiteral("&File"));
    menuItem(fileMenu, "&Export Settings", exportAction);
    menuItem(fileMenu, "&Import Settings", importAction);
    fileMenu->addSeparator();
    menuItem(fileMenu, "&Options", optionsAction);
    fileMenu->addSeparator();
    menuItem(fileMenu, "E&xit", exitAction);
    shortcutMenu = menuBar->addMenu(QStringLiteral("&Shortcut"));
    menuItem(shortcutMenu, "&Add a Shortcut", addShortcutAction);
    menuItem(shortcutMenu, "&Edit Selected Shortcut", editShortcutAction);
    menuItem(shortcutMenu, "&Delete Selected Shortcut", deleteShortcutAction);
    shortcutMenu->addSeparator();
    menuItem(shortcutMenu, "&Teach the Pen Your Hand...", teachAction);
    helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
    menuItem(helpMenu, "&Help", helpAction);
    helpMenu->addSeparator();
    menuItem(helpMenu, "Check For &Updates", checkUpdateAction);
    helpMenu->addSeparator();
    menuItem(helpMenu, "&About", aboutAction);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->addAction(addShortcutAction);
    toolBar->addAction(editShortcutAction);
    toolBar->addAction(deleteShortcutAction);
    toolBar->addSeparator();
    toolBar->addAction(findAction);
    toolBar->addSeparator();
    toolBar->addAction(expandAction);
    toolBar->addAction(collapseAction);
    toolBar->addSeparator();
    toolBar->addAction(helpAction);
    toolBar->addAction(aboutAction);

    shortcutTree = new QTreeWidget(this);
    shortcutTree->setObjectName(QStringLiteral("shortcutTree"));
    shortcutTree->setColumnCount(3);
    shortcutTree->setHeaderLabels(
        {QStringLiteral("Shortcut"), QStringLiteral("Operation"), QStringLiteral("Applications")});
    shortcutTree->setColumnWidth(0, 175);
    shortcutTree->setColumnWidth(1, 210);
    shortcutTree->setColumnWidth(kApplicationsColumn, 130);
    shortcutTree->setSortingEnabled(false);
    // The rows keep the list's order; a click on the Applications heading orders each
    // group by the applications (again: the other way round), on another heading back.
    shortcutTree->header()->setSectionsClickable(true);
    connect(shortcutTree->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != kApplicationsColumn) SortByApplications(std::nullopt);
        else SortByApplications(FApplicationsOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    shortcutTree->setSelectionMode(QAbstractItemView::SingleSelection);
    shortcutTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shortcutTree->setExpandsOnDoubleClick(true);
    shortcutTree->setContextMenuPolicy(Qt::CustomContextMenu);

    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    menuItem(contextMenu, "&Edit Selected Shortcut", editShortcutAction);
    menuItem(contextMenu, "&Delete Selected Shortcut", deleteShortcutAction);

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusTextLabel = new QLabel(statusBar);
    statusTextLabel->setFixedWidth(250);
    statusExtraLabel = new QLabel(statusBar);
    statusExtraLabel->setFixedWidth(50);
    statusBar->addWidget(statusTextLabel);
    statusBar->addWidget(statusExtraLabel);
    statusBar->setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(shortcutTree, 1);
    layout->addWidget(statusBar);
    resize(560, 420);

    findDialog = new TFindDialog(this);
    connect(findDialog, &TFindDialog::Find, this, [this] { FindNext(); });

    updateCheckTimer = new QTimer(this);
    updateCheckTimer->setObjectName(QStringLiteral("updateCheckTimer"));
    updateCheckTimer->setInterval(1000);

    connect(shortcutTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateEditActions(); });
    connect(shortcutTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) {
        const TShortcut *record = RecordOf(row);
        if (record && !record->RootNode) editShortcutAction->trigger();
        else if (record && row->childCount() == 0) FocusedShortcutOrSayWhy("edit"); // "No Items Found"
    });
    shortcutTree->installEventFilter(this);
    connect(shortcutTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QTreeWidgetItem *row = shortcutTree->itemAt(at)) shortcutTree->setCurrentItem(row);
        contextMenu->popup(shortcutTree->viewport()->mapToGlobal(at));
    });

    BuildControls();
}

TShortcutEditor::~TShortcutEditor()
{
    // The rows refer to the records: they go first.
    shortcutTree->clear();
}

void TShortcutEditor::BuildControls()
{
    FList = std::make_unique<TShortcutList>();
    FList->LoadFromFile(ProfilesFilePath());
    FProgramsMarker = TShortcut::CreateRoot("Programs", TProgramType::ptProcess);
    FTextMarker = TShortcut::CreateRoot("Text", TProgramType::ptText);
    FScriptsMarker = TShortcut::CreateRoot("Scripts", TProgramType::ptScript);
    FNoItemsMarker = TShortcut::CreateRoot(kNoItemsFound, TProgramType::ptProcess);
    RefreshTree();
    GroupRow(gPrograms)->setExpanded(true);
    shortcutTree->setCurrentItem(GroupRow(gPrograms));
}

void TShortcutEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FShownOnce) return;
    FShownOnce = true;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    }
    // The automatic check belongs to an editor the user sees: a hidden one, created for a
    // single action, neither starts a check nor uses up the schedule.
    const bool due = FServices.UpdateCheckDue ? FServices.UpdateCheckDue() : IsUpdateCheckDue();
    SetUpCheckUpdatesTimer(*updateCheckTimer, due, [this] { checkUpdateAction->trigger(); });
}

QWidget *TShortcutEditor::DialogParent() { return isVisible() ? this : parentWidget(); }

void TShortcutEditor::reject()
{
    findDialog->close();
    QDialog::reject();
}

void TShortcutEditor::Guarded(void (TShortcutEditor::*handler)())
{
    try {
        (this->*handler)();
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void TShortcutEditor::ShowError(const std::exception &e)
{
    ShowMessageBox(DialogParent(), QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()));
}

void TShortcutEditor::Save() { SaveShortcutFile(DialogParent(), *FList, ProfilesFilePath()); }

// ---- the tree ---------------------------------------------------------------------

TShortcut *TShortcutEditor::RecordOf(const QTreeWidgetItem *row) const
{
    if (!row) return nullptr;
    return reinterpret_cast<TShortcut *>(row->data(0, kRecordRole).value<quintptr>());
}

QTreeWidgetItem *TShortcutEditor::RowOf(const TShortcut *record) const
{
    for (QTreeWidgetItem *group : FGroupRows) {
        if (!group) continue;
        for (int i = 0; i < group->childCount(); ++i)
            if (RecordOf(group->child(i)) == record) return group->child(i);
    }
    return nullptr;
}

void TShortcutEditor::RefreshTree()
{
    std::array<bool, 3> expanded{};
    for (std::size_t g = 0; g < FGroupRows.size(); ++g) expanded[g] = FGroupRows[g] && FGroupRows[g]->isExpanded();

    shortcutTree->setUpdatesEnabled(false);
    shortcutTree->setCurrentItem(nullptr);
    shortcutTree->clear();
    FGroupRows = {};

    auto addRow = [this](QTreeWidgetItem *parent, TShortcut *record) {
        auto *row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(shortcutTree);
        row->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
        row->setText(0, QString::fromStdString(record->HeaderName));
        if (record->RootNode) {
            QFont bold = row->font(0);
            bold.setBold(true);
            row->setFont(0, bold);
            row->setFont(1, bold);
        } else {
            row->setText(1, QString::fromStdString(OperationText(*record)));
            row->setText(kApplicationsColumn, QString::fromStdString(ApplicationsText(*record)));
        }
        return row;
    };
    FGroupRows[gPrograms] = addRow(nullptr, FProgramsMarker.get());
    FGroupRows[gText] = addRow(nullptr, FTextMarker.get());
    FGroupRows[gScripts] = addRow(nullptr, FScriptsMarker.get());

    std::array<int, 3> counts{};
    std::vector<TShortcut *> shown;
    for (int i = 0; i < FList->Count(); ++i) shown.push_back(FList->Items(i));
    if (FApplicationsOrder) {
        const bool ascending = *FApplicationsOrder == Qt::AscendingOrder;
        std::stable_sort(shown.begin(), shown.end(), [ascending](const TShortcut *a, const TShortcut *b) {
            const std::string x = LowerAscii(ApplicationsText(*a)), y = LowerAscii(ApplicationsText(*b));
            return ascending ? x < y : y < x;
        });
    }
    for (TShortcut *p : shown) {
        int group = -1;
        switch (p->ProgramType) {
        case TProgramType::ptProcess: group = gPrograms; break;
        case TProgramType::ptText: group = gText; break;
        case TProgramType::ptScript: group = gScripts; break;
        default: break; // no row for a shortcut of no known kind
        }
        if (group < 0) continue;
        addRow(FGroupRows[static_cast<std::size_t>(group)], p);
        ++counts[static_cast<std::size_t>(group)];
    }
    for (std::size_t g = 0; g < FGroupRows.size(); ++g)
        if (counts[g] == 0) addRow(FGroupRows[g], FNoItemsMarker.get());

    const std::string status = "Programs - " + std::to_string(counts[gPrograms]) + " Text -" +
                               std::to_string(counts[gText]) + " Script - " + std::to_string(counts[gScripts]);
    statusTextLabel->setText(QString::fromStdString(status));
    for (std::size_t g = 0; g < FGroupRows.size(); ++g) FGroupRows[g]->setExpanded(expanded[g]);
    shortcutTree->header()->setSortIndicatorShown(FApplicationsOrder.has_value());
    if (FApplicationsOrder) shortcutTree->header()->setSortIndicator(kApplicationsColumn, *FApplicationsOrder);
    shortcutTree->setCurrentItem(nullptr);
    shortcutTree->setUpdatesEnabled(true);
    TraceMessage(status);
}

QString TShortcutEditor::StatusText() const { return statusTextLabel->text(); }

void TShortcutEditor::SortByApplications(std::optional<Qt::SortOrder> order)
{
    if (order == FApplicationsOrder) return;
    FApplicationsOrder = order;
    RefreshTree();
}

void TShortcutEditor::UpdateEditActions()
{
    const TShortcut *record = RecordOf(shortcutTree->currentItem());
    if (!record) return;
    editShortcutAction->setEnabled(!record->RootNode);
    deleteShortcutAction->setEnabled(!record->RootNode);
    // A disabled button says why in its hint.
    for (QAction *a : {editShortcutAction, deleteShortcutAction}) {
        QString hint = a->text();
        if (!a->shortcut().isEmpty())
            hint += QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) + ')';
        if (record->RootNode) hint += QStringLiteral(" - select a shortcut first");
        a->setToolTip(hint);
    }
}

void TShortcutEditor::onExpandAll()
{
    for (QTreeWidgetItem *group : FGroupRows) group->setExpanded(true);
}

void TShortcutEditor::onCollapseAll()
{
    for (QTreeWidgetItem *group : FGroupRows) group->setExpanded(false);
}

// ---- add, edit, delete ------------------------------------------------------------

void TShortcutEditor::onAddShortcut()
{
    const TShortcut *focused = RecordOf(shortcutTree->currentItem());
    const TProgramType preset = focused ? focused->ProgramType : TProgramType::ptProcess;
    TraceMessage("onAddShortcut - Profile Count = " + std::to_string(FList->Count()));
    auto record = TShortcut::CreateNew("", preset, "");
    {
        TShortcutDialog dialog(FServices, DialogParent());
        if (dialog.ShowModalAndAdd(*record, *FList)) {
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

bool TShortcutEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter edits the shortcut of the focused row, or opens or closes a group.
    if (watched == shortcutTree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            QTreeWidgetItem *row = shortcutTree->currentItem();
            const TShortcut *record = RecordOf(row);
            if (row && row->childCount() > 0) row->setExpanded(!row->isExpanded());
            else if (record) Guarded(&TShortcutEditor::onEditShortcut);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TShortcutEditor::FocusedShortcutOrSayWhy(const char *verb)
{
    const TShortcut *record = RecordOf(shortcutTree->currentItem());
    if (record && !record->RootNode) return true;
    QString why;
    if (!record) why = QStringLiteral("Select a shortcut to %1 first.").arg(QString::fromLatin1(verb));
    else if (record == FNoItemsMarker.get())
        why = QStringLiteral("This group has no shortcut to %1 yet.").arg(QString::fromLatin1(verb));
    else
        why = QStringLiteral("\"%1\" is a group, not a shortcut: select one of its shortcuts to %2.")
                  .arg(QString::fromStdString(record->HeaderName), QString::fromLatin1(verb));
    statusBar->showMessage(why, kStatusHintMs);
    return false;
}

void TShortcutEditor::onEditShortcut()
{
    if (!FocusedShortcutOrSayWhy("edit")) return;
    TShortcut *record = RecordOf(shortcutTree->currentItem());
    TraceMessage("Profile to be Edited - Info = " + record->InfoString());
    {
        TShortcutDialog dialog(FServices, DialogParent());
        if (dialog.ShowModalAndEdit(*record, *FList)) {
            Save();
            TraceMessage("Profile Edited - New Info = " + record->InfoString());
        } else {
            TraceMessage("Profile Add - Cancelled - Count = " + std::to_string(FList->Count()));
        }
    }
    RefreshTree();
}

void TShortcutEditor::onDeleteShortcut()
{
    if (!FocusedShortcutOrSayWhy("delete")) return;
    TShortcut *record = RecordOf(shortcutTree->currentItem());
    if (ShowMessageBox(DialogParent(), QMessageBox::Warning, QString::fromLatin1(kAppTitle),
                       MessageText(DeleteQuestion(*record)), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    TraceMessage("Profile Deletion Info = " + record->InfoString() +
                 " Profile List Count = " + std::to_string(FList->Count()));
    const std::string key = record->Key;
    FList->DeleteByKey(key); // raises for a key no longer in the list
    Save();
    TraceMessage("Profile Deletion New Profile List Count = " + std::to_string(FList->Count()));
    RefreshTree();
}

// ---- import and export ------------------------------------------------------------

void TShortcutEditor::onImport()
{
    QFileDialog odlg(DialogParent(), QStringLiteral("Import Settings"));
    odlg.setObjectName(QStringLiteral("odlg"));
    odlg.setAcceptMode(QFileDialog::AcceptOpen);
    odlg.setFileMode(QFileDialog::ExistingFile);
    odlg.setOption(QFileDialog::HideNameFilterDetails);
    odlg.setNameFilters({QStringLiteral("Settings File (*.*.plist) (*.plist)"), QStringLiteral("All Files (*)")});
    odlg.setDefaultSuffix(QStringLiteral("plist"));
    odlg.setDirectory(DocumentsFolder()); // where exported settings are put
    if (odlg.exec() != QDialog::Accepted || odlg.selectedFiles().isEmpty()) return;
    const std::string file = odlg.selectedFiles().first().toStdString();

    int total = 0, added = 0;
    std::string failure;
    const bool ok = FList->ImportFromFile(file, total, added, failure);
    ShowMessageBox(DialogParent(), ok ? QMessageBox::NoIcon : QMessageBox::Warning, QString::fromLatin1(kAppTitle),
                   MessageText(ImportMessage(ok, total, added, failure)));
    if (added == 0) return; // nothing changed: the file stays as it is
    Save();
    RefreshTree();
}

void TShortcutEditor::onExport()
{
    QFileDialog sdlg(DialogParent(), QStringLiteral("Export Settings"));
    sdlg.setObjectName(QStringLiteral("sdlg"));
    sdlg.setAcceptMode(QFileDialog::AcceptSave);
    sdlg.setFileMode(QFileDialog::AnyFile);
    sdlg.setOption(QFileDialog::HideNameFilterDetails);
    sdlg.setNameFilters({QStringLiteral("Settings File (*.plist)"), QStringLiteral("All Files (*)")});
    sdlg.setDefaultSuffix(QStringLiteral("plist"));
    sdlg.setDirectory(DocumentsFolder());
    sdlg.selectFile(QString::fromLatin1(kExportFileName));
    if (sdlg.exec() != QDialog::Accepted || sdlg.selectedFiles().isEmpty()) return;
    const std::string target = sdlg.selectedFiles().first().toStdString();

    // The shortcut file as saved after the last change, copied whole: the target holds
    // either its old contents or the new ones, never a part.
    std::string error;
    std::ifstream in(ProfilesFilePath(), std::ios::binary);
    std::ostringstream content;
    if (!in) error = std::strerror(errno);
    else if (!(content << in.rdbuf()) && in.peek() != std::char_traits<char>::eof()) error = std::strerror(EIO);
    // A read-only file (no write permission for anyone, or none for this user) is
    // refused, as the dialog promises, although the folder would let it be replaced; root
    // is refused too, as a read-only mark is a wish and not only a permission.
    struct stat st {};
    if (error.empty() && ::stat(target.c_str(), &st) == 0 &&
        ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
        error = std::strerror(EACCES);
    if (error.empty()) WriteFileAtomically(target, content.str(), &error);
    if (error.empty()) return;
    ShowMessageBox(DialogParent(), QMessageBox::Critical, QString::fromLatin1(kAppTitle),
                   MessageText(std::string(kExportFailedMessage) + error));
    TraceMessage("Error Copying Profile File = " + target + " Error Info= " + error);
}

// ---- find -------------------------------------------------------------------------

int TShortcutEditor::FindShortcut(const std::string &text) const
{
    const std::string wanted = LowerAscii(text);
    for (int i = 0; i < FList->Count(); ++i) {
        const TShortcut *p = FList->Items(i);
        if (p->ProgramType == TProgramType::ptUnknown) continue; // kept in the file, not shown in the tree
        if (LowerAscii(p->HeaderName).find(wanted) != std::string::npos ||
            LowerAscii(p->ProgramName).find(wanted) != std::string::npos ||
            LowerAscii(ApplicationsText(*p)).find(wanted) != std::string::npos)
            return i;
    }
    return -1;
}

void TShortcutEditor::onFind()
{
    findDialog->show();
    findDialog->raise();
    findDialog->activateWindow();
    findDialog->findEdit->setFocus();
    findDialog->findEdit->selectAll();
}

int TShortcutEditor::FindNext()
{
    const std::string text = findDialog->FindText().toStdString();
    const int index = FindShortcut(text);
    QTreeWidgetItem *row = index >= 0 ? RowOf(FList->Items(index)) : nullptr;
    if (!row) {
        ShowMessageBox(findDialog, QMessageBox::Information, QString::fromLatin1(kAppTitle),
                       QStringLiteral("Cannot find \"%1\"").arg(findDialog->FindText()));
        return index;
    }
    row->parent()->setExpanded(true);
    shortcutTree->setCurrentItem(row);
    shortcutTree->scrollToItem(row);
    KeepRowClearOfFindDialog(row);
    return index;
}

void TShortcutEditor::KeepRowClearOfFindDialog(QTreeWidgetItem *row)
{
    if (!findDialog->isVisible()) return;
    const QRect item = shortcutTree->visualItemRect(row);
    const QRect rowRect(shortcutTree->viewport()->mapToGlobal(item.topLeft()), item.size());
    const QRect frame = findDialog->frameGeometry();
    if (!frame.intersects(rowRect)) return;
    QScreen *screen = findDialog->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Below the row when it fits on the screen, else above it.
    constexpr int kGap = 8;
    int top = rowRect.bottom() + kGap;
    if (area.isValid() && top + frame.height() > area.bottom()) top = rowRect.top() - kGap - frame.height();
    if (area.isValid()) top = std::max(top, area.top());
    findDialog->move(findDialog->pos() + QPoint(0, top - frame.top()));
}

// ---- options, help, about, updates ------------------------------------------------

void TShortcutEditor::onOptions() { RunOptionsDialog(DialogParent()); }

void TShortcutEditor::onHelp()
{
    if (FServices.Shell) FServices.Shell->Open(QvDataFile("QvrnDeza.html"), std::string()); // failure ignored
}

void TShortcutEditor::onAbout()
{
    ShowMessageBox(DialogParent(), QMessageBox::Information, QString::fromLatin1(kAppTitle),
                   QStringLiteral("<b>%1</b> %2<br><br>The shortcut editor: the words you write and what they "
                                  "start, type or run.")
                       .arg(QString::fromLatin1(kAppTitle), QCoreApplication::applicationVersion()),
                   QMessageBox::Ok, QMessageBox::NoButton, {}, Qt::RichText);
}

void TShortcutEditor::onTeach()
{
    std::vector<std::string> words;
    for (int i = 0; i < FList->Count(); ++i)
        if (!FList->Items(i)->RootNode) words.push_back(FList->Items(i)->HeaderName);
    TInkTeachingDialog teach(FServices, words, FServices.BuiltInWords, DialogParent());
    const TShortcut *selected = RecordOf(shortcutTree->currentItem());
    if (selected && !selected->RootNode) teach.SetWord(selected->HeaderName);
    teach.exec();
}

void TShortcutEditor::onCheckUpdate()
{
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
