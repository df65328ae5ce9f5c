/*
 * Tests the internal-command picker dialog and its helpers. FillInternalCommandTree is checked on
 * a bare QTreeWidget: it clears earlier items, builds one top-level node per catalogue category
 * with one child per command, and returns the command count. CommandOfNode reads the command back
 * and gives an empty string for a category. The dialog tests check the fixed layout, that only a
 * command node confirmed with Ok or a double-click becomes ChosenCommand, and that
 * PickInternalCommand runs the picker modally, entering and leaving an optional modal host around
 * it.
 */
#include "exec/InternalCommandPicker.h"

#include "common/Doubles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Callers must pass indices inside the catalogue: for an out-of-range category, topLevelItem
// returns null and the child call dereferences it.
QTreeWidgetItem *command(TInternalCommandPicker &f, int category, int index)
{
    return f.commandTree->topLevelItem(category)->child(index);
}

} // namespace

TEST(FillInternalCommandTreeTest, ReplacesTheTreeWithTheCatalogue)
{
    QTreeWidget tree;
    // The stray item proves the fill replaces earlier content instead of appending to it: exactly
    // 5 top-level nodes remain.
    new QTreeWidgetItem(&tree, {QStringLiteral("left over")});
    EXPECT_EQ(FillInternalCommandTree(&tree), 73);
    ASSERT_EQ(tree.topLevelItemCount(), 5);
    const QStringList categories = {"Special Folders", "System Commands", "Control Panel Items", "Admin Tools",
                                    "Quorvane Operations"};
    const int children[] = {38, 7, 16, 7, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tree.topLevelItem(i)->text(0), categories[i]);
        EXPECT_EQ(tree.topLevelItem(i)->childCount(), children[i]);
        EXPECT_EQ(CommandOfNode(tree.topLevelItem(i)), "") << "a category carries no command";
    }
    const QTreeWidgetItem *first = tree.topLevelItem(0)->child(0);
    EXPECT_EQ(first->text(0), "Open Desktop");
    EXPECT_EQ(CommandOfNode(first), "Internal:Open_DESKTOP");
    // The third child of the fifth category is the exit operation.
    EXPECT_EQ(CommandOfNode(tree.topLevelItem(4)->child(2)), "Internal:Quorvane_Exit");
}

TEST(InternalCommandPickerTest, LooksAsDesignedWithCategoriesCollapsedAndNothingSelected)
{
    TInternalCommandPicker f;
    EXPECT_EQ(f.windowTitle(), "Internal Command");
    EXPECT_EQ(f.size(), QSize(360, 336));
    EXPECT_EQ(f.countLabel->text(), "Commands : 73");
    EXPECT_EQ(f.commandTree->geometry(), QRect(8, 8, 345, 289));
    EXPECT_EQ(f.commandTree->indentation(), 19);
    EXPECT_EQ(f.okButton->text(), "Ok");
    EXPECT_TRUE(f.okButton->isDefault());
    EXPECT_EQ(f.okButton->geometry(), QRect(191, 305, 75, 25));
    EXPECT_EQ(f.cancelButton->text(), "Cancel");
    EXPECT_EQ(f.cancelButton->geometry(), QRect(277, 305, 75, 25));
    for (int i = 0; i < f.commandTree->topLevelItemCount(); ++i)
        EXPECT_FALSE(f.commandTree->topLevelItem(i)->isExpanded());
    // The dialog opens with every category collapsed and no selection, so Ok pressed at once
    // chooses nothing.
    EXPECT_TRUE(f.commandTree->selectedItems().isEmpty());
}

TEST(InternalCommandPickerTest, OnlyACommandNodeClosedWithOkIsChosen)
{
    struct Case {
        const char *what;
        int category, index; // index -1: the category node itself; category -1: nothing selected
        bool ok;
        std::string chosen;
    } cases[] = {
        {"nothing selected, Ok", -1, -1, true, ""},
        {"category, Ok", 1, -1, true, ""},
        {"command, Ok", 1, 4, true, "Internal:logout"},
        {"command, Cancel", 1, 4, false, ""},
    };
    for (const auto &c : cases) {
        // A fresh dialog per case keeps one case's selection and result from leaking into the
        // next.
        TInternalCommandPicker f;
        if (c.category >= 0)
            (c.index < 0 ? f.commandTree->topLevelItem(c.category) : command(f, c.category, c.index))
                ->setSelected(true);
        (c.ok ? f.okButton : f.cancelButton)->click();
        // The button click sets result() even though the dialog was never executed.
        EXPECT_EQ(f.result(), c.ok ? QDialog::Accepted : QDialog::Rejected) << c.what;
        // Ok on nothing, or on a category, still accepts but leaves the chosen command empty.
        EXPECT_EQ(f.ChosenCommand(), c.chosen) << c.what;
    }
}

TEST(InternalCommandPickerTest, DoubleClickChoosesACommandButNotACategory)
{
    TInternalCommandPicker f;
    f.show();
    f.commandTree->topLevelItem(2)->setSelected(true);
    // Calling the slot directly with a category selected keeps the dialog shown and result() at 0.
    f.onCommandDoubleClicked();
    EXPECT_TRUE(f.isVisible()) << "a category leaves the dialog open";
    EXPECT_EQ(f.result(), 0);

    f.commandTree->clearSelection();
    command(f, 2, 1)->setSelected(true);
    // Emitting the tree's own signal also tests that the signal is connected to the slot.
    emit f.commandTree->itemDoubleClicked(command(f, 2, 1), 0);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.ChosenCommand(), "Internal:Open_Display");
}

TEST(PickInternalCommandTest, ShowsThePickerModallyAndAnswersTheChoice)
{
    bool sawPicker = false;
    // A zero-delay timer fires only once PickInternalCommand's modal loop is running, so the
    // lambda finds the picker as the active modal widget. sawPicker shows that the lambda actually
    // drove it.
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TInternalCommandPicker *>(QApplication::activeModalWidget());
        if (!f) return;
        sawPicker = true;
        f->commandTree->topLevelItem(3)->setExpanded(true);
        // The sixth child of the fourth category is the disk manager command.
        f->commandTree->topLevelItem(3)->child(5)->setSelected(true);
        f->okButton->click();
    });
    EXPECT_EQ(PickInternalCommand(), "Internal:Open_Disk_Manager");
    EXPECT_TRUE(sawPicker);

    // Above the ink window: the host makes way while the picker is open, and only then.
    TModalHostDouble host;
    // Depth is sampled inside the modal loop. It is 1 while the picker is open, back to 0
    // afterwards, with exactly one entry.
    int depthWhileOpen = 0;
    QTimer::singleShot(0, [&] {
        depthWhileOpen = host.Depth;
        if (auto *f = qobject_cast<TInternalCommandPicker *>(QApplication::activeModalWidget()))
            f->cancelButton->click();
    });
    EXPECT_EQ(PickInternalCommand(&host), "");
    EXPECT_EQ(depthWhileOpen, 1);
    EXPECT_EQ(host.Depth, 0);
    EXPECT_EQ(host.Entered, 1);
}
