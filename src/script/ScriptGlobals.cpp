/*
 * Keeps the names and objects in parallel lists at equal indexes.
 */
#include "ScriptGlobals.h"

void TScriptGlobals::Add(const QString &name, TDispatchRef object)
{
    FNames.append(name);
    FObjects.push_back(std::move(object));
}

// Searched in order, so the first of duplicate names wins.
TDispatchRef TScriptGlobals::Find(const QString &name) const
{
    for (qsizetype i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0) return FObjects[static_cast<size_t>(i)];
    return nullptr;
}
