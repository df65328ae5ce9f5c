#include "ScriptInterfaces.h"
#include "script/VbScriptEngine.h"
#include "script/jscript/JScriptEngine.h"

// Compares the name ignoring letter case. "JScript" and "JavaScript" both give the JScript engine;
// any other name answers null.
std::unique_ptr<IScriptEngine> CreateScriptEngine(const QString &progId)
{
    if (progId.compare(QLatin1String("VBScript"), Qt::CaseInsensitive) == 0) return std::make_unique<TVbScriptEngine>();
    if (progId.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0 ||
        progId.compare(QLatin1String("JavaScript"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TJScriptEngine>();
    return nullptr;
}
