#include "common/ScriptMessagesDouble.h"

void TScriptMessagesDouble::ShowMessage(const QString &text)
{
    Shown.push_back(text);
    if (WhileShown) WhileShown();
}

int TScriptMessagesDouble::MsgBox(const QString &text, int buttons, const QString &title)
{
    Shown.push_back(text);
    Boxes.emplace_back(buttons, title);
    if (WhileShown) WhileShown();
    return Answer;
}

int TScriptMessagesDouble::Popup(const QString &text, int buttons, const QString &title, int seconds)
{
    PopupSeconds.push_back(seconds);
    return MsgBox(text, buttons, title);
}

bool TScriptMessagesDouble::InputBox(const QString &prompt, const QString &, const QString &byDefault, QString &text)
{
    Shown.push_back(prompt);
    if (WhileShown) WhileShown();
    if (Inputs.empty()) return false;
    text = Inputs.front() == QLatin1String("<default>") ? byDefault : Inputs.front();
    Inputs.erase(Inputs.begin());
    return true;
}
