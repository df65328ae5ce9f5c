// The advanced text composer, offscreen.
#include "editor/FAdvancedText.h"

#include "common/ModalScript.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Each case builds a fresh dialog, so no box state carries over between cases; the composed text
// depends on the mode and, in Shortcut Key mode only, on the three boxes.
TEST(AdvancedText, ComposedTextPerModeAndBoxes)
{
    struct Case {
        bool keyMode;
        const char *text;
        bool alt, control, shift;
        const char *composed;
    };
    // Per these cases, key mode wraps the character in parentheses and prefixes {SHIFT},
    // {CONTROL}, {ALT} in that fixed order; blank text composes to an empty string in both modes,
    // while the spaces of non-blank multi-character text are kept.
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
        TFrmAdvancedText d;
        // Shortcut Key mode is clicked first because the boxes are disabled in the other mode;
        // checking them there and then switching back is what shows they are ignored outside key
        // mode.
        d.rbShortcutKey->click();
        d.cbAlt->setChecked(c.alt);
        d.cbControl->setChecked(c.control);
        d.cbShift->setChecked(c.shift);
        if (!c.keyMode) d.rbMultiCharText->click();
        // The text is set only after the mode is final, since entering key mode cuts the field
        // down to one character.
        d.txtChar->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d.ComposedText(), c.composed) << c.text;
    }
}

TEST(AdvancedText, ModesSwitchTheBoxesAndTheFieldsLength)
{
    // A new dialog opens in multi-character mode with the boxes disabled and no close button in
    // its frame.
    TFrmAdvancedText d;
    EXPECT_EQ(d.windowTitle(), "Advanced Text");
    EXPECT_TRUE(d.rbMultiCharText->isChecked());
    EXPECT_FALSE(d.cbAlt->isEnabled());
    EXPECT_FALSE(d.cbControl->isEnabled());
    EXPECT_FALSE(d.cbShift->isEnabled());
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    d.txtChar->setText(QStringLiteral("Hello"));
    // Entering key mode truncates the existing text to its first character: "Hello" becomes "H".
    d.rbShortcutKey->click();
    EXPECT_EQ(d.txtChar->text(), "H");
    EXPECT_TRUE(d.cbShift->isEnabled());
    d.txtChar->setText(QStringLiteral("ab")); // one character only
    EXPECT_EQ(d.txtChar->text(), "a");
    d.cbShift->setChecked(true);
    // Leaving key mode disables the boxes without clearing them, which the Insert test below
    // relies on.
    d.rbMultiCharText->click();
    EXPECT_FALSE(d.cbShift->isEnabled());
    EXPECT_TRUE(d.cbShift->isChecked()); // kept while disabled
    d.txtChar->setText(QStringLiteral("a longer text"));
    EXPECT_EQ(d.txtChar->text(), "a longer text");
    // Focus ends in the text field after each mode switch.
    EXPECT_EQ(d.focusWidget(), d.txtChar);
}

TEST(AdvancedText, InsertRefusesBlanksAndAsksWithoutModifiers)
{
    // ModalScript answers the queued message boxes in order and records each box's text in Texts.
    ModalScript script;
    {
        TFrmAdvancedText d;
        d.txtChar->setText(QStringLiteral("  "));
        // Blank text shows an Ok box, leaves the result at mrNone and puts the focus back in the
        // field.
        script.Box(QMessageBox::Ok);
        d.Button2->click();
        EXPECT_EQ(d.result(), mrNone);
        EXPECT_EQ(d.focusWidget(), d.txtChar);
        // No box checked: the question; No keeps the dialog open, Yes closes it.
        d.txtChar->setText(QStringLiteral("Hello"));
        script.Box(QMessageBox::No);
        d.Button2->click();
        EXPECT_EQ(d.result(), mrNone);
        script.Box(QMessageBox::Yes);
        d.Button2->click();
        EXPECT_EQ(d.result(), mrOk);
    }
    EXPECT_EQ(script.Texts, (std::vector<std::string>{"Please enter some text",
                                                      "None of the special keys are selected\nDo you still want to add the text ?",
                                                      "None of the special keys are selected\nDo you still want to add the text ?"}));
    {
        // A box still checked from Shortcut Key mode: no question, even in the other mode.
        TFrmAdvancedText d;
        d.rbShortcutKey->click();
        d.cbAlt->setChecked(true);
        d.rbMultiCharText->click();
        d.txtChar->setText(QStringLiteral("Hello"));
        d.Button2->click();
        EXPECT_EQ(d.result(), mrOk);
        // The Alt box suppressed the question yet adds nothing to the composed multi-character
        // text.
        EXPECT_EQ(d.ComposedText(), "Hello");
    }
    {
        TFrmAdvancedText d;
        // Button1 is the cancel button; the scripted click runs once the dialog is running modally
        // inside exec.
        script.Then<TFrmAdvancedText>([](TFrmAdvancedText &t) { t.Button1->click(); });
        EXPECT_EQ(d.exec(), mrCancel);
    }
    // Done confirms that every queued answer was used.
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty());
}

} // namespace
