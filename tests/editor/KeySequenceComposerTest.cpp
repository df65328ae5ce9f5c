// The advanced text composer, offscreen.
#include "editor/KeySequenceComposer.h"

#include "common/ModalScript.h"
#include "exec/KeySequence.h"
#include "platform/keyboard/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// A US keyboard that writes down what its keys make: the characters typed, "<Ctrl/Alt>"
// for a key pressed with Control or Alt, "<key>" for a key that makes no character.
struct TTypingKeyboard : IKeyboard {
    std::string Typed;
    int shift = 0, control = 0, alt = 0; // keys held down
    void KeyEvent(TVirtualKey vk, std::uint8_t, std::uint32_t flags) override
    {
        const bool up = (flags & kKeyEventKeyUp) != 0;
        int *modifier = vk == VK_SHIFT ? &shift : vk == VK_CONTROL ? &control : vk == VK_MENU ? &alt : nullptr;
        if (modifier) {
            *modifier = up ? std::max(0, *modifier - 1) : *modifier + 1;
            return;
        }
        if (up) return;
        if (control || alt) {
            Typed += "<Ctrl/Alt>";
            return;
        }
        const char32_t ch = UsKeyCharacter(vk, shift > 0);
        Typed += ch ? QString::fromUcs4(&ch, 1).toStdString() : std::string("<key>");
    }
    std::optional<TKeyCode> VkKeyScan(char32_t ch) override { return UsVkKeyScan(ch); }
    unsigned MapVirtualKey(TVirtualKey vk) override { return UsScanCode(vk); }
    void ToggleNumLock() override { Typed += "<NumLock>"; }
    void PumpKeyMessages() override {}
};

std::string typed(const std::string &keys)
{
    TTypingKeyboard kb;
    std::string errors;
    SendKeys(keys, false, kb, [&](const std::string &m) { errors += m; });
    return kb.Typed + errors;
}

// Whatever is entered as Multi Character Text is typed exactly so, each character the
// keystroke language gives a meaning included; Shortcut Key mode types its one character.
TEST(KeySequenceComposer, TheComposedTextTypesExactlyWhatWasEntered)
{
    const char *const texts[] = {
        "+",
        "^",
        "%",
        "~",
        "(",
        ")",
        "{",
        "}",
        "[",
        "]",
        "{}",
        "}{",
        "{{}",
        "{}}",
        "a{b}+c%~",
        "(a)b",
        "{ENTER}",
        "{alt}x",
        "{SHIFT}y",
        "{LEFT 3}",
        "50% off (today) ^_^ ~ever~",
        "C:\\dir\\x.exe \"q\" 'a'",
        "Hello, World!",
        "caf\xc3\xa9 \xe2\x82\xac",
        "{NUMLOCK}",
        "[{(+)}]",
    };
    for (const char *text : texts) {
        TKeySequenceComposer d;
        d.charEdit->setText(QString::fromUtf8(text));
        EXPECT_EQ(typed(d.ComposedText()), text) << d.ComposedText();
    }
    for (const char ch : std::string("+^%~(){}[]aZ1 ")) {
        if (ch == ' ') continue; // a blank alone is no text
        TKeySequenceComposer d;
        d.keyModeButton->click();
        d.charEdit->setText(QString(QLatin1Char(ch)));
        EXPECT_EQ(typed(d.ComposedText()), std::string(1, ch)) << d.ComposedText();
        d.controlBox->setChecked(true);
        EXPECT_EQ(typed(d.ComposedText()), "<Ctrl/Alt>") << d.ComposedText();
    }
}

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
        // Shortcut Key mode with no box checked: the question; No keeps the dialog open,
        // Yes closes it.
        d.keyModeButton->click();
        d.charEdit->setText(QStringLiteral("H"));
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
        // Multi Character Text: the disabled boxes are no reason to ask.
        TKeySequenceComposer d;
        d.charEdit->setText(QStringLiteral("Hello"));
        d.insertButton->click();
        EXPECT_EQ(d.result(), mrOk);
    }
    {
        // A box still checked from Shortcut Key mode: no question, and no modifier.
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
