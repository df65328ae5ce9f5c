#pragma once
// Modal boxes and dialogs above the ink window.
//
// The ink window lives in the topmost band of the desktop, so a box or dialog the program
// shows could open beneath it, out of sight, with the keyboard focus in it. Every modal
// box or dialog of the program is therefore run through this protocol, on the main
// thread:
//
//     ExecModal(dialog, host);           // a QDialog run with exec()
//     ShowMessageBox(..., ModalRun(host)); // a message box (settings/MessageBox.h)
//
// or, where the dialog is run some other way:
//
//     TModalScope scope(host);           // the host window leaves the topmost band
//     TModalScope::Prepare(dialog);      // the dialog stays above every window
//     ...run the dialog...
//                                        // end of scope: the host window is back
//
// `host` is the ink window (an IModalHost); the programs hand it to the units that show
// boxes (the script messages, the options dialog, the shortcut editor) when they wire
// them up. Scopes nest: the window comes back to its band when the last one ends. A
// null host (a program without an ink window, such as quorvane-run) leaves the dialog's
// own stay-on-top hint, which keeps it above a running ink window all the same.
// Dialogs block no other window of the program: the ink window stays usable for writing
// while one is open, as its design asks.

#include <functional>

class QDialog;

class IModalHost {
public:
    virtual ~IModalHost() = default;
    // A modal box or dialog is about to open: leave the topmost band without taking the
    // focus. Calls nest.
    virtual void EnterModal() = 0;
    // It has closed: after the last one, come back to the band the options choose and,
    // with `handForeground`, give the foreground to the window below (as after the
    // dialogs opened from the window's own buttons).
    virtual void LeaveModal(bool handForeground) = 0;
};

class TModalScope {
public:
    // `host` is borrowed and may be null.
    explicit TModalScope(IModalHost *host, bool handForeground = false);
    ~TModalScope();
    TModalScope(const TModalScope &) = delete;
    TModalScope &operator=(const TModalScope &) = delete;

    // Keeps the dialog above every window, topmost ones included, and lets it block no
    // other window of the program. Call before it is shown.
    static void Prepare(QDialog &dialog);

private:
    IModalHost *FHost;
    bool FHandForeground;
};

// Runs the dialog modally inside a TModalScope; answers its exec() result.
int ExecModal(QDialog &dialog, IModalHost *host, bool handForeground = false);

// ExecModal(dialog, host, handForeground) as a callable: how ShowMessageBox
// (settings/MessageBox.h) runs a box through this protocol.
std::function<int(QDialog &)> ModalRun(IModalHost *host, bool handForeground = false);
