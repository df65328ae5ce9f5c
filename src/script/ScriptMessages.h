#pragma once
// How a script's messages reach the user: a plain message box with the application
// title, or a line on standard output for console use.
#include "base/AppTitle.h"

#include <QString>

#include <vector>

// The answers of MsgBox and Popup: the button pressed, or that the box timed out.
enum TMsgBoxAnswer : int {
    kAnswerTimedOut = -1,
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

// The answers of MsgBox's button set (the low bits of `buttons`), from left to right.
std::vector<int> MsgBoxAnswers(int buttons);
// The answer of the button MsgBox's flags make the default one (vbDefaultButton2...);
// the first button when the set has fewer.
int MsgBoxDefaultAnswer(int buttons);

class IScriptMessages {
public:
    virtual ~IScriptMessages() = default;
    // A plain modal message box with one OK button; returns when it is closed.
    virtual void ShowMessage(const QString &text) = 0;
    // A message box with MsgBox's buttons and icon flags; answers the button pressed
    // (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No). An empty title gives
    // the application title.
    virtual int MsgBox(const QString &text, int buttons, const QString &title) = 0;
    // MsgBox that closes itself after `seconds` (none when 0 or less) and then answers
    // kAnswerTimedOut. Without a clock of its own it is MsgBox.
    virtual int Popup(const QString &text, int buttons, const QString &title, int seconds)
    {
        (void)seconds;
        return MsgBox(text, buttons, title);
    }
    // InputBox: the prompt, a line to edit that starts with `byDefault`, OK and Cancel.
    // True and the line when the user confirmed it; false when cancelled.
    virtual bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) = 0;
};

class IModalHost;

// Message boxes, shown through the modal protocol (exec/ModalHost.h) so that they open
// above the ink window.
class TQtScriptMessages : public IScriptMessages {
public:
    // The window the boxes make way for (borrowed, may be null); set by the program.
    IModalHost *Host = nullptr;

    void ShowMessage(const QString &text) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    int Popup(const QString &text, int buttons, const QString &title, int seconds) override;
    // A modal dialog (without a widget application: the console's way).
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override;
};

// Prints each message on its lines (a script's vbCrLf is a line break) and answers as
// Enter would: the box's default button.
class TConsoleScriptMessages : public IScriptMessages {
public:
    void ShowMessage(const QString &text) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    // Prints the prompt and reads one line from standard input; the end of the input is
    // Cancel, an empty line keeps the default.
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override;
};
