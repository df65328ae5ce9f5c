// The advanced text composer, offscreen.
#include "editor/KeySequenceComposer.h"

#include "common/ModalScript.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

TEST(KeySequenceComposer, ComposedTextPerModeAndBoxes)
{
    struct Case {
        bool keyMode;
        const char *text;
        bool alt, control, shift;
        const char *composed;
    };
    const Case cases[] = {
        {true, "s", false, true, false, "{CONTROL}(s)"},
        {true, "s", true, true, true, "{SHIFT}{CONTROL}{ALT}(s)"},
        {true, "s", true, false, true, "{SHIFT}{ALT}(s)"},
        {true, "x", false, false, false, "(x)"},
        {false, "Hello", true, true, true, "Hello"}, // boxes checked earlier do not count here
        {false, " two words ", false, false, false, " two words "},
        {false, "   ", false, false, false, ""},
        {true, " ", true, false, false, ""},
    };
    for (const Case &c : cases) {
        TKeySequenceComposer d;
        d.keyModeButton->click();
        d.altBox->setChecked(c.alt);
        d.controlBox->setChecked(c.control);
        d.shiftBox->setChecked(c.shift);
        if (!c.keyMode) d.textModeButton->click();
        d.charEdit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d.ComposedText(), c.composed) << c.text;
    }
}

TEST(KeySequenceComposer, ModesSwitchTheBoxesAndTheFieldsLength)
{
    TKeySequenceComposer d;
    EXPECT_EQ(d.windowTitle(), "Advanced Text");
    EXPECT_TRUE(d.textModeButton->isChecked());
    EXPECT_FALSE(d.altBox->isEnabled());
    EXPECT_FALSE(d.controlBox->isEnabled());
    EXPECT_FALSE(d.shiftBox->isEnabled());
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    d.charEdit->setText(QStringLiteral("Hello"));
    d.keyModeButton->click();
    EXPECT_EQ(d.charEdit->text(), "H");
    EXPECT_TRUE(d.shiftBox->isEnabled());
    d.charEdit->setText(QStringLiteral("ab")); // one character only
    EXPECT_EQ(d.charEdit->text(), "a");
    d.shiftBox->setChecked(true);
    d.textModeButton->click();
    EXPECT_FALSE(d.shiftBox->isEnabled());
    EXPECT_TRUE(d.shiftBox->isChecked()); // kept while disabled
    d.charEdit->setText(QStringLiteral("a longer text"));
    EXPECT_EQ(d.charEdit->text(), "a longer text");
    EXPECT_EQ(d.focusWidget(), d.charEdit);
}

TEST(KeySequenceComposer, InsertRefusesBlanksAndAsksWithoutModifiers)
{
    ModalScript script;
    {
        TKeySequenceComposer d;
        d.charEdit->setText(QStringLiteral("  "));
        script.Box(QMessageBox::Ok);
        d.insertButton->click();
        EXPECT_EQ(d.result(), mrNone);
        EXPECT_EQ(d.focusWidget(), d.charEdit);
        // No box checked: the question; No keeps the dialog open, Yes closes it.
        d.charEdit->setText(QStringLiteral("Hello"));
        script.Box(QMessageBox::No);
        d.insertButton->click();
        EXPECT_EQ(d.result(), mrNone);
        script.Box(QMessageBox::Yes);
        d.insertButton->click();
        EXPECT_EQ(d.result(), mrOk);
    }
    EXPECT_EQ(script.Texts,
              (std::vector<std::string>{"Please enter some text",
                                        "None of the special keys are selected\nDo you still want to add the text ?",
                                        "None of the special keys are selected\nDo you still want to add the text ?"}));
    {
        // A box still checked from Shortcut Key mode: no question, even in the other mode.
        TKeySequenceComposer d;
        d.keyModeButton->click();
        d.altBox->setChecked(true);
        d.textModeButton->click();
        d.charEdit->setText(QStringLiteral("Hello"));
        d.insertButton->click();
        EXPECT_EQ(d.result(), mrOk);
        EXPECT_EQ(d.ComposedText(), "Hello");
    }
    {
        TKeySequenceComposer d;
        script.Then<TKeySequenceComposer>([](TKeySequenceComposer &t) { t.cancelButton->click(); });
        EXPECT_EQ(d.exec(), mrCancel);
    }
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty());
}

} // namespace
