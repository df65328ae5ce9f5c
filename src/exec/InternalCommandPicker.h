#pragma once
// The picker of internal commands: the catalogue as a tree of categories and commands.
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Empties the tree and fills it with the catalogue's categories and their commands in
// catalogue order; a command node carries its name (CommandOfNode). Answers the number
// of command nodes.
int FillInternalCommandTree(QTreeWidget *tree);
// The command name a node carries; empty for a category node or no node.
std::string CommandOfNode(const QTreeWidgetItem *node);

class TInternalCommandPicker : public QDialog {
    Q_OBJECT
public:
    explicit TInternalCommandPicker(QWidget *parent = nullptr);

    QTreeWidget *commandTree;
    QLabel *countLabel;
    QPushButton *okButton;
    QPushButton *cancelButton;

    // The selected node's command name when the dialog closed with Ok; else empty.
    std::string ChosenCommand() const;

    void onOkClicked();
    void onCommandDoubleClicked();
};

class IModalHost;

// Shows the picker modally, above the ink window `host` (may be null; see
// exec/ModalHost.h); answers the chosen command name, or an empty text when the dialog
// was cancelled or no command node was chosen. Nothing is preselected.
std::string PickInternalCommand(IModalHost *host = nullptr);
