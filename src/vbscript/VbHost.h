#pragma once
// What the VBScript interpreter asks of the program that runs it: the boxes of MsgBox and
// InputBox, and the objects of CreateObject. The program's own objects (CreateObject's,
// and the named objects given to TVbInterpreter::Load) are IVbObjects that the host
// implements; the interpreter calls their members through IVbObject.
#include "VbValue.h"

#include <QString>

#include <memory>

namespace vbs {

// MsgBox's answer for the OK button (vbOK), and what MsgBox answers without a host.
constexpr int kAnswerOkButton = 1;

class IVbHost {
public:
    virtual ~IVbHost() = default;
    // A message box with MsgBox's buttons and icon flags; answers the button pressed
    // (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No). An empty title is the
    // host's own.
    virtual int MsgBox(const QString &prompt, int buttons, const QString &title) = 0;
    // InputBox: true and the confirmed line in `text`; false when cancelled.
    virtual bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) = 0;
    // CreateObject(progId) and New RegExp: the host's object of that name (any letter
    // case), or null when it makes none ("ActiveX component can't create object").
    virtual std::shared_ptr<IVbObject> CreateObject(const QString &progId) = 0;
};

} // namespace vbs
