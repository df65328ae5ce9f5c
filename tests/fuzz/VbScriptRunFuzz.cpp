// Compiles and RUNS arbitrary text as VBScript, with the shared objects and WScript, in a
// budget: a step limit (loop turns and calls) and small limits on arrays and strings, so
// that no input can hang or exhaust memory. Any input must end normally, with a VBScript
// error, or stopped by its budget; nothing may crash, leak or trip the sanitizers. The
// file system object is turned off, and WScript.Sleep returns at once.
#include "script/ScriptMessages.h"
#include "script/ScriptObjects.h"
#include "script/VbHostBridge.h"
#include "vbscript/VbInterpreter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Message boxes that nobody sees: OK, and Cancel for InputBox.
class TSilentMessages : public IScriptMessages {
public:
    void ShowMessage(const QString &) override {}
    int MsgBox(const QString &, int, const QString &) override { return 1; }
    bool InputBox(const QString &, const QString &, const QString &, QString &) override { return false; }
};

constexpr std::int64_t kSteps = 5000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    vbs::Limits().maxArrayElements = 20000;
    vbs::Limits().maxStringLength = 1 << 20;
    TSilentMessages messages;
    TScriptHostServices host;
    host.Messages = &messages;
    TScriptObjects objects(host);
    objects.SetFilesAllowed(false);
    objects.Stop();
    {
        TVbHostBridge bridge(host, objects);
        vbs::TVbInterpreter in(&bridge);
        in.SetStepLimit(kSteps);
        try {
            in.Load(source, {QStringLiteral("App"), QStringLiteral("WScript")},
                    {nullptr, TVbHostBridge::NamedObject(QStringLiteral("WScript"), objects.WScript())});
        } catch (const vbs::VbError &e) {
            // A syntax error carries a position inside the text.
            if (e.line < 0 || e.column < 0 || e.description.isEmpty()) std::abort();
            return 0;
        }
        try {
            in.Run();
        } catch (const vbs::VbError &e) {
            if (e.description.isEmpty()) std::abort();
        } catch (const vbs::VbInterrupt &) {
        } catch (const TScriptQuit &) {
        } catch (const TDispatchError &) {
            std::abort(); // the interpreter turns these into VbError
        }
    }
    return 0;
}
