// Feeds arbitrary text to the VBScript lexer and parser. Any input must either compile
// or raise a VBScript syntax error with a position inside the text; nothing may crash.
#include "vbscript/VbParser.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        auto program = vbs::Compile(source, {QStringLiteral("App")});
        (void)program;
    } catch (const vbs::VbError &e) {
        if (e.line < 0 || e.column < 0 || e.description.isEmpty()) std::abort();
        const qsizetype lines = source.count(QLatin1Char('\n')) + source.count(QLatin1Char('\r')) + 1;
        if (e.line > lines) std::abort();
    }
    return 0;
}
