// The same loop in both script languages, run through the script site as a Script
// shortcut runs: a million additions, every thousandth sum appended to a string.
#include "script/ScriptSite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>

namespace {

const char *kVbLoop = "Dim i, total, s\r\n"
                      "total = 0 : s = \"\"\r\n"
                      "For i = 1 To 1000000\r\n"
                      "  total = total + i\r\n"
                      "  If i Mod 1000 = 0 Then s = s & total & \",\"\r\n"
                      "Next\r\n"
                      "If Len(s) = 0 Then Err.Raise 5\r\n";

const char *kJsLoop = "var total = 0, s = '';\r\n"
                      "for (var i = 1; i <= 1000000; i++) {\r\n"
                      "  total = total + i;\r\n"
                      "  if (i % 1000 == 0) s = s + total + ',';\r\n"
                      "}\r\n"
                      "if (s.length == 0) throw 'empty';\r\n";

void runLoop(benchmark::State &state, const char *language, const char *code)
{
    for (auto _ : state) {
        TScriptSite site;
        site.ScriptLanguage = QString::fromLatin1(language);
        bool failed = false;
        site.OnError = [&](TScriptSite &, int, int, const QString &, const QString &) { failed = true; };
        site.RunCode(QString::fromLatin1(code));
        if (failed) state.SkipWithError("the script failed");
    }
}

void BM_VBScriptLoop(benchmark::State &state) { runLoop(state, "VBScript", kVbLoop); }
void BM_JScriptLoop(benchmark::State &state) { runLoop(state, "JScript", kJsLoop); }

BENCHMARK(BM_VBScriptLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JScriptLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
