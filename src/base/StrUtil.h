#pragma once
// Text helpers shared by every unit. Strings are UTF-8 bytes; case folding touches
// ASCII letters only, and trimming removes characters of code 32 or below.
#include <string>
#include <string_view>
#include <vector>

std::string Trim(std::string_view s);
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
bool StartsWithTextAscii(std::string_view s, std::string_view prefix);
// Pieces taken from the left at each `sep`; the split stops at the first empty piece,
// so nothing after two separators in a row (or after a leading one) is returned.
std::vector<std::string> SplitByChar(std::string_view s, char sep);
// Lines split at CR, LF or CR LF. An empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view s);
// The part of a path after its last "/" (the whole text when it has none).
std::string PathFileName(std::string_view path);
// Every occurrence of `from` (ASCII case ignored) replaced by `to` as written.
std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to);
