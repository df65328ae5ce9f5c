#include "InternalCommandPicker.h"

#include "InternalCommandCatalogue.h"
#include "exec/ModalHost.h"

#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {
constexpr int kCommandRole = Qt::UserRole + 1;
} // namespace

int FillInternalCommandTree(QTreeWidget *tree)
{
    tree->clear();
    int count = 0;
    for (const auto &category : InternalCommandCatalogue()) {
        auto *root = new QTreeWidgetItem(tree, {QString::fromUtf8(category.Text)});
        for (const auto &entry : category.Commands) {
            auto *node = new QTreeWidgetItem(root, {QString::fromUtf8(entry.Text)});
            node->setData(0, kCommandRole, QString::fromUtf8(entry.Name));
            ++count;
        }
    }
    return count;
}

std::string CommandOfNode(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kCommandRole).toString().toStdString() : std::string();
}

TInternalCommandPicker::TInternalCommandPicker(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Internal Command"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(360, 336);

    commandTree = new QTreeWidget(this);
    commandTree->setObjectName(QStringLiteral("commandTree"));
    commandTree->setGeometry(8, 8, 345, 289);
    commandTree->setIndentation(19);
    commandTree->setHeaderHidden(true);
    commandTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    commandTree->setSelectionMode(QAbstractItemView::SingleSelection);
    commandTree->setExpandsOnDoubleClick(true);

    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setGeometry(8, 304, 177, countLabel->sizeHint().height());

    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(191, 305, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &TInternalCommandPicker::onOkClicked);

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(277, 305, 75, 25);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    connect(commandTree, &QTreeWidget::itemDoubleClicked, this, [this] { onCommandDoubleClicked(); });

    const int count = FillInternalCommandTree(commandTree);
    commandTree->collapseAll();
    commandTree->setCurrentItem(nullptr);
    commandTree->clearSelection();
    countLabel->setText(QStringLiteral("Commands : %1").arg(count));
    countLabel->setFixedWidth(177);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
}

void TInternalCommandPicker::onOkClicked() { accept(); }

void TInternalCommandPicker::onCommandDoubleClicked()
{
    const auto selected = commandTree->selectedItems();
    if (!selected.isEmpty() && !CommandOfNode(selected.front()).empty()) onOkClicked();
}

std::string TInternalCommandPicker::ChosenCommand() const
{
    if (result() != QDialog::Accepted) return std::string();
    const auto selected = commandTree->selectedItems();
    return selected.isEmpty() ? std::string() : CommandOfNode(selected.front());
}

std::string PickInternalCommand(IModalHost *host)
{
    TInternalCommandPicker dialog;
    ExecModal(dialog, host);
    return dialog.ChosenCommand();
}
