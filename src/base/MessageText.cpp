#include "MessageText.h"

QString MessageText(std::string_view text)
{
    return MessageText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QString MessageText(const char *text) { return MessageText(std::string_view(text)); }

QString MessageText(const std::string &text) { return MessageText(std::string_view(text)); }

QString MessageText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}
