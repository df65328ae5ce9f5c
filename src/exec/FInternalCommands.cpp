#include "FInternalCommands.h"

#include "UInternalCommands.h"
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

TFrmInternalCommand::TFrmInternalCommand(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Internal Command"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(360, 336);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(8, 8, 345, 289);
    TreeView1->setIndentation(19);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setExpandsOnDoubleClick(true);

    lbRecordCount = new QLabel(this);
    lbRecordCount->setObjectName(QStringLiteral("lbRecordCount"));
    lbRecordCount->setGeometry(8, 304, 177, lbRecordCount->sizeHint().height());

    btOk = new QPushButton(QStringLiteral("Ok"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setGeometry(191, 305, 75, 25);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &TFrmInternalCommand::btOkClick);

    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(277, 305, 75, 25);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });

    const int count = FillInternalCommandTree(TreeView1);
    TreeView1->collapseAll();
    TreeView1->setCurrentItem(nullptr);
    TreeView1->clearSelection();
    lbRecordCount->setText(QStringLiteral("Commands : %1").arg(count));
    lbRecordCount->setFixedWidth(177);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
}

void TFrmInternalCommand::btOkClick() { accept(); }

void TFrmInternalCommand::TreeView1DblClick()
{
    const auto selected = TreeView1->selectedItems();
    if (!selected.isEmpty() && !CommandOfNode(selected.front()).empty()) btOkClick();
}

std::string TFrmInternalCommand::ChosenCommand() const
{
    if (result() != QDialog::Accepted) return std::string();
    const auto selected = TreeView1->selectedItems();
    return selected.isEmpty() ? std::string() : CommandOfNode(selected.front());
}

std::string PickInternalCommand(IModalHost *host)
{
    TFrmInternalCommand dialog;
    ExecModal(dialog, host);
    return dialog.ChosenCommand();
}
