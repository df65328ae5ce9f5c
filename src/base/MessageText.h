#pragma once
// Message texts keep the line breaks they are defined with (a lone carriage return, or
// carriage return and line feed); a message box breaks lines at line feeds only.
#include <QString>

#include <string>
#include <string_view>

// The text as a message box shows it: each CR LF and each lone CR becomes one LF.
QString MessageText(std::string_view text);
QString MessageText(const char *text);
QString MessageText(const std::string &text);
QString MessageText(const QString &text);
