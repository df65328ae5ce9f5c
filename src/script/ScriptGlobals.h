#pragma once
// The named objects handed to a script engine: names (any letter case) and objects.
#include "ScriptInterfaces.h"

#include <QStringList>

class TScriptGlobals {
public:
    void Add(const QString &name, TDispatchRef object);
    // The object of the first name equal to `name` (letter case ignored), or null.
    TDispatchRef Find(const QString &name) const;
    int Count() const { return static_cast<int>(FNames.size()); }
    QString NameAt(int index) const { return FNames.at(index); }

private:
    QStringList FNames;
    std::vector<TDispatchRef> FObjects;
};
