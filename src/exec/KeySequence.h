#pragma once
// The keystroke sequence language: "+", "^" and "%" hold Shift, Control and Alt for the
// next key, "(...)" holds them for a group, "~" is Enter, "{NAME}" and "{NAME count}"
// name keys, "{{}" and "{}}" type braces, and any other character types itself.
#include "platform/keyboard/IKeyboard.h"

#include <functional>
#include <stdexcept>
#include <string>

// A repeat count that is not a whole number; the message quotes the offending text.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TKeyErrorReport = std::function<void(const std::string &message)>;

// Where the language's error texts ("Invalid KeyName", "Invalid Key Name", "No Close")
// go. It shows nothing itself: it passes the text to the handler the program installed
// at start-up, if any. The handler must be safe to call from any thread.
void ReportKeyError(const std::string &message);
void SetKeyErrorHandler(void (*handler)(const std::string &message));

// Types `text` (UTF-8; only its part before the first NUL counts) on `keyboard`.
// Answers true when the end of the text was reached, false for an empty text, for a
// "{" without "}" and for a sequence stopped by StopKeySequences. Throws EConvertError
// for a repeat count that is not a whole number. Every key the sequence pressed is let
// go before it returns or throws. With `wait`, the keyboard is asked to take up each
// event before the next.
bool SendKeys(const std::string &text, bool wait, IKeyboard &keyboard, const TKeyErrorReport &report = ReportKeyError);

// The text of the language that types `text` exactly as it reads: the characters that
// the language gives a meaning ("+", "^", "%", "~", "(", ")", "{", "}") are written as
// named one-character keys ("{+}", "{{}", "{}}"); every other character stays as it is.
std::string LiteralKeys(const std::string &text);

// Asks every sequence being typed, on any thread, to stop before its next key goes down
// and to let go of the keys it holds; sequences started afterwards type nothing. It only
// sets a lock-free atomic flag, so a signal handler may call it. The stop holds until
// AllowKeySequences.
void StopKeySequences();
bool KeySequencesStopped();
// Lets sequences type again.
void AllowKeySequences();
