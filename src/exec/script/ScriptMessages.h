#pragma once
// How a script's messages reach the user: a plain message box with the application
// title, or a line on standard output for console use.
#include "base/AppTitle.h"

#include <QString>

class IScriptMessages {
public:
    virtual ~IScriptMessages() = default;
    // A plain modal message box with one OK button; returns when it is closed.
    virtual void ShowMessage(const QString &text) = 0;
    // A message box with MsgBox's buttons and icon flags; answers the button pressed
    // (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No). An empty title gives
    // the application title.
    virtual int MsgBox(const QString &text, int buttons, const QString &title) = 0;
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
    // A modal dialog (without a widget application: the console's way).
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override;
};

// Prints each message on its lines (a script's vbCrLf is a line break) and answers OK.
class TConsoleScriptMessages : public IScriptMessages {
public:
    void ShowMessage(const QString &text) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    // Prints the prompt and reads one line from standard input; the end of the input is
    // Cancel, an empty line keeps the default.
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override;
};
