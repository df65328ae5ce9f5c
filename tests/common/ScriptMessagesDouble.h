#pragma once
// A script's message boxes as a recording double: records each text (and MsgBox's
// buttons and title, Popup's seconds), answers Answer to MsgBox and Popup, and to
// InputBox the next of Inputs ("<default>" for the default text; none left is Cancel).
// WhileShown, when set, runs while a box is "open".
#include "script/ScriptMessages.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct TScriptMessagesDouble : IScriptMessages {
    std::vector<QString> Shown;
    std::vector<std::pair<int, QString>> Boxes;
    std::vector<int> PopupSeconds;
    int Answer = 1;
    std::vector<QString> Inputs;
    std::function<void()> WhileShown;
    void ShowMessage(const QString &text) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    int Popup(const QString &text, int buttons, const QString &title, int seconds) override;
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override;
};
