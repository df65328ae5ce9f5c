// The keystroke sequence language against a keyboard that records what it is asked.
#include "exec/KeySequence.h"
#include "common/Doubles.h"
#include "platform/keyboard/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Outcome {
    bool result = false;
    std::string events;
    std::string errors;
};

Outcome Send(const std::string &text, bool wait = false)
{
    TKeyboardDouble kb;
    Outcome o;
    o.result = SendKeys(text, wait, kb, [&](const std::string &m) { o.errors += (o.errors.empty() ? "" : "|") + m; });
    o.events = kb.Joined();
    return o;
}

// Frequent pieces of the expected lists.
const std::string SD = "+SHIFT.2a.0", SU = "-SHIFT.2a.2";
const std::string A = "+A.1e.0 -A.1e.2", B = "+B.30.0 -B.30.2", C = "+C.2e.0 -C.2e.2";
const std::string ENTER = "+RETURN.1c.0 -RETURN.1c.2", TAB = "+TAB.0f.0 -TAB.0f.2";
const std::string LBRACE = SD + " +OEM_4.1a.0 -OEM_4.1a.2 " + SU, RBRACE = SD + " +OEM_6.1b.0 -OEM_6.1b.2 " + SU;
const std::string LEFT = "+LEFT.4b.1 -LEFT.4b.3";

struct Case {
    std::string text;
    std::string events;
    bool result;
    std::string errors;
};

const Case kCases[] = {
    {"", "", false, ""},
    {"(", "", true, ""},
    {"a", A, true, ""},
    {"{a}", SD + " " + A + " " + SU, true, ""},
    {"{enter}", ENTER, true, ""},
    {"{Enter}", ENTER, true, ""},
    {"~", ENTER, true, ""},
    {"{BACKSPACE}{BKSP}{BS}", "+BACK.0e.0 -BACK.0e.2 +BACK.0e.0 -BACK.0e.2 +BACK.0e.0 -BACK.0e.2", true, ""},
    // first and last rows of the table, function keys, Print is VK_PRINT without a scan code
    {"{BREAK}{UP}{F16}{F1}{PRTSC}",
     "+CANCEL.46.0 -CANCEL.46.2 +UP.48.1 -UP.48.3 +F16.67.0 -F16.67.2 +F1.3b.0 -F1.3b.2 +PRINT.00.0 -PRINT.00.2", true,
     ""},
    {"{LEFT 3}", LEFT + " " + LEFT + " " + LEFT, true, ""},
    {"{DEL}{INS}{PGDN}", "+DELETE.53.1 -DELETE.53.3 +INSERT.52.1 -INSERT.52.3 +NEXT.51.1 -NEXT.51.3", true, ""},
    {"{ENTER 0}", "", true, ""},
    // repeat counts: hexadecimal forms, sign and blanks, 16-bit wrap
    {"{TAB $2}{TAB x1}{TAB 0X1}", TAB + " " + TAB + " " + TAB + " " + TAB, true, ""},
    {"{TAB   +2}", TAB + " " + TAB, true, ""},
    {"{ENTER 65536}{TAB -65535}{TAB $10001}{TAB $FFFF0000}{TAB -2147483648}", TAB + " " + TAB, true, ""},
    // modifiers and groups
    {"+abc", SD + " " + A + " " + SU + " " + B + " " + C, true, ""},
    {"+(abc)", SD + " " + A + " " + B + " " + C + " " + SU, true, ""},
    {"^+(ab)c", "+CONTROL.1d.0 " + SD + " " + A + " " + B + " " + SU + " -CONTROL.1d.2 " + C, true, ""},
    {"{SHIFT}{END}", SD + " +END.4f.1 -END.4f.3 " + SU, true, ""},
    {"{alt}x{CONTROL}(a)", "+MENU.38.0 +X.2d.0 -X.2d.2 -MENU.38.2 +CONTROL.1d.0 " + A + " -CONTROL.1d.2", true, ""},
    // a shift bit while "+" already holds Shift: both come up
    {"+{a}", SD + " " + SD + " " + A + " " + SU + " " + SU, true, ""},
    // braces
    {"{{}", LBRACE, true, ""},
    {"{}}", RBRACE, true, ""},
    {"{{xb", LBRACE + " " + B, true, ""},
    {"{ENTER}}", RBRACE, true, ""},
    {"^{{}", "+CONTROL.1d.0 " + LBRACE + " -CONTROL.1d.2", true, ""},
    {"{}a", A, true, "Invalid Key Name"},
    {"{+}{~}{(}",
     SD + " +OEM_PLUS.0d.0 -OEM_PLUS.0d.2 " + SU + " " + SD + " +OEM_3.29.0 -OEM_3.29.2 " + SU + " " + SD +
         " +9.0a.0 -9.0a.2 " + SU,
     true, ""},
    {"ab{xyz", A + " " + B, false, "No Close"},
    // names: 20 characters count, the rest up to "}" is dropped
    {"{F1 00000000000000002}", "+F1.3b.0 -F1.3b.2 +F1.3b.0 -F1.3b.2", true, ""},
    {"{F1 000000000000000002}", "", true, ""},
    {"{LEFTLEFTLEFTLEFTLEFTX}", "", true, "Invalid Key Name"},
    // Num Lock goes through the lock state, once whatever the count; Caps Lock is a key
    {"{NUMLOCK}{numlock 3}", "NUMLOCK~ NUMLOCK~", true, ""},
    {"{CAPSLOCK}{SCROLLLOCK}", "+CAPITAL.3a.0 -CAPITAL.3a.2 +SCROLL.46.0 -SCROLL.46.2", true, ""},
    // characters without a key are skipped and do not let go of held modifiers
    {"+\x01"
     "a",
     SD + " " + A + " " + SU, true, "Invalid KeyName"},
    {"+{xyz}a", SD + " " + A + " " + SU, true, "Invalid Key Name"},
    {"a\xff"
     "b",
     A + " " + B, true, "Invalid KeyName"},
    {std::string("a\0b", 3), A, true, ""},
    // characters no US key makes get a key of their own
    {"\xc3\xa9{\xe2\x82\xac}", "+U+00E9.00.0 -U+00E9.00.2 +U+20AC.00.0 -U+20AC.00.2", true, ""},
    // Shift, Control and Alt never stay down, whatever way the sequence ends
    {"+(ab", SD + " " + A + " " + B + " " + SU, true, ""},
    {"%", "+MENU.38.0 -MENU.38.2", true, ""},
    {"^(a{xyz", "+CONTROL.1d.0 " + A + " -CONTROL.1d.2", false, "No Close"},
};

TEST(KeySequenceTest, SequencesGiveTheirExactEvents)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE("sequence: " + c.text);
        const Outcome o = Send(c.text);
        EXPECT_EQ(o.events, c.events);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.errors, c.errors);
    }
}

TEST(KeySequenceTest, BadRepeatCountThrowsAfterLettingGoOfHeldModifiers)
{
    const std::pair<std::string, std::string> cases[] = {
        {"%+(a{ENTER x}b)", "+MENU.38.0 " + SD + " " + A + " " + SU + " -MENU.38.2"},
        {"{ }", ""},
        {"a{ENTER }", A},
        {"{ENTER 3 }", ""},
        {"{ENTER 99999999999}", ""},
        {"{ENTER 2147483648}", ""}, // beyond a 32-bit integer (hexadecimal may use all 32 bits)
        {"{ENTER $}", ""},
    };
    for (const auto &[text, events] : cases) {
        SCOPED_TRACE("sequence: " + text);
        TKeyboardDouble kb;
        EXPECT_THROW(SendKeys(text, false, kb, [](const std::string &) {}), EConvertError);
        EXPECT_EQ(kb.Joined(), events);
    }
    TKeyboardDouble kb;
    try {
        SendKeys("{TAB 1x}", false, kb);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "'1X' is not a valid integer value");
    }
}

// A keyboard on which the sequences are stopped after `After` events, as a signal does.
struct TStoppingKeyboard : TKeyboardDouble {
    explicit TStoppingKeyboard(std::size_t after) : After(after) {}
    void KeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags) override
    {
        TKeyboardDouble::KeyEvent(vk, scan, flags);
        if (Events.size() == After) StopKeySequences();
    }
    std::size_t After;
};

// A stopped sequence presses no further key, lets go of every key it holds, answers
// false, and sequences after it type nothing until they are allowed again.
TEST(KeySequenceTest, StoppedSequenceLetsGoOfEveryKey)
{
    const std::tuple<std::string, std::size_t, std::string> cases[] = {
        {"+(abc)", 2, SD + " +A.1e.0 -A.1e.2 " + SU},
        {"^%{DEL 100}", 3, "+CONTROL.1d.0 +MENU.38.0 +DELETE.53.1 -DELETE.53.3 -CONTROL.1d.2 -MENU.38.2"},
        {"A", 1, SD + " " + SU}, // stopped between Shift and the letter
        {"{NUMLOCK}a", 0, ""},
    };
    for (const auto &[text, after, events] : cases) {
        SCOPED_TRACE("sequence: " + text);
        TStoppingKeyboard kb(after);
        if (after == 0) StopKeySequences();
        EXPECT_FALSE(SendKeys(text, false, kb, [](const std::string &) {}));
        EXPECT_EQ(kb.Joined(), events);
        EXPECT_TRUE(KeySequencesStopped());
        TKeyboardDouble later;
        EXPECT_FALSE(SendKeys("x", false, later));
        EXPECT_EQ(later.Joined(), "");
        AllowKeySequences();
    }
    EXPECT_EQ(Send("x").events, "+X.2d.0 -X.2d.2");
}

TEST(KeySequenceTest, WaitTakesUpEveryEvent)
{
    EXPECT_EQ(Send("{a}", true).events, SD + " wait +A.1e.0 wait -A.1e.2 wait " + SU + " wait");
}

} // namespace
