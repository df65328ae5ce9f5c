#include "settings/MessageBox.h"

#include "common/ModalScript.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

TEST(MessageBox, ShowsWhatItIsGivenAndAnswersTheButtonChosen)
{
    using B = QMessageBox;
    struct Case {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton, press, answer;
    };
    const Case cases[] = {
        {B::Ok, B::NoButton, B::Ok, B::Ok},
        {B::Yes | B::No, B::NoButton, B::Yes, B::Yes},
        {B::Yes | B::No, B::No, B::No, B::No},
        {B::Yes | B::No, B::No, B::NoButton, B::No}, // the close box: the escape button
    };
    QWidget parent;
    for (const auto &c : cases) {
        ModalScript script;
        QString caption, text;
        QMessageBox::Icon icon = B::NoIcon;
        QWidget *shownParent = nullptr;
        QAbstractButton *defaultButton = nullptr, *expectedDefault = nullptr;
        QMessageBox::StandardButtons shownButtons;
        script.Then<QMessageBox>([&](QMessageBox &box) {
            caption = box.windowTitle();
            text = box.text();
            icon = box.icon();
            shownParent = box.parentWidget();
            shownButtons = box.standardButtons();
            defaultButton = box.defaultButton();
            expectedDefault = box.button(c.defaultButton);
            if (QAbstractButton *b = box.button(c.press)) b->click();
            else box.close(); // the close box
        });
        const auto answer =
            ShowMessageBox(&parent, B::Warning, "Caption", "Line one\nline two", c.buttons, c.defaultButton);
        ASSERT_TRUE(script.Done());
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(caption, "Caption");
        EXPECT_EQ(text, "Line one\nline two");
        EXPECT_EQ(icon, B::Warning);
        EXPECT_EQ(shownParent, &parent);
        EXPECT_EQ(shownButtons, c.buttons);
        if (c.defaultButton != B::NoButton) {
            EXPECT_EQ(defaultButton, expectedDefault);
        }
    }
}

TEST(MessageBox, RunsTheBoxTheWayItIsTold)
{
    int runs = 0;
    Qt::TextFormat format = Qt::AutoText;
    // A run that answers without showing anything, as a modal protocol may.
    const auto answer = ShowMessageBox(
        nullptr, QMessageBox::Question, "Caption", "<b>Sure?</b>", QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
        [&](QDialog &box) {
            ++runs;
            format = static_cast<QMessageBox &>(box).textFormat();
            return int(QMessageBox::Yes);
        },
        Qt::RichText);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(format, Qt::RichText);
    EXPECT_EQ(answer, QMessageBox::Yes);
}

// A short text in a box must not make it narrower than its title: the window manager
// would cut the title short ("Quo... Deza").
TEST(MessageBox, IsWideEnoughForItsTitle)
{
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    for (const QString &caption : {QStringLiteral("Quorvane Deza"),
                                   QStringLiteral("Quorvane Deza - a caption far longer than the text below")}) {
        ModalScript script;
        int width = 0;
        script.Then<QMessageBox>([&](QMessageBox &box) {
            width = box.width();
            box.button(QMessageBox::Ok)->click();
        });
        ShowMessageBox(nullptr, QMessageBox::NoIcon, caption, QStringLiteral("Ok"));
        ASSERT_TRUE(script.Done());
        // The title's text and room for an icon and three buttons of the title bar.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(caption) + 3 * 24) << caption.toStdString();
    }
}
