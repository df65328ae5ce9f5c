#pragma once
#include <string>
#include <vector>

// Splits a parameter text into arguments by the quoting rules of a POSIX shell, without
// any expansion: blanks separate words; '...' is literal; inside "..." a backslash
// escapes only " \ $ ` and a line break; outside quotes a backslash escapes the next
// character. $(...), ; | & and backquotes stay literal characters. An unterminated
// quote runs to the end of the text.
std::vector<std::string> SplitShellWords(const std::string &text);

// Splits the Exec value of a desktop entry (already unescaped at the string level) by
// the Desktop Entry quoting rules: double quotes group, with \" \` \$ \\ escaped inside.
std::vector<std::string> SplitDesktopExec(const std::string &exec);
