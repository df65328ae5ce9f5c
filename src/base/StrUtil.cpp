#include "base/StrUtil.h"

namespace {
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool isCtlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
} // namespace

std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isCtlOrBlank(s[b])) ++b;
    while (e > b && isCtlOrBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string UpperAscii(std::string_view s)
{
    std::string r(s);
    for (char &c : r) c = upper(c);
    return r;
}

std::string LowerAscii(std::string_view s)
{
    std::string r(s);
    for (char &c : r) c = lower(c);
    return r;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool StartsWithTextAscii(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && SameTextAscii(s.substr(0, prefix.size()), prefix);
}

std::vector<std::string> SplitByChar(std::string_view s, char sep)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string_view::npos) end = s.size();
        if (end == start) break; // empty piece ends the split
        pieces.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> SplitLines(std::string_view s)
{
    std::vector<std::string> lines;
    if (s.empty()) return lines;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(cur));
            cur.clear();
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // A text ending with a line break has no empty line after it.
    const char last = s.back();
    if (last != '\r' && last != '\n') lines.push_back(std::move(cur));
    return lines;
}

std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to)
{
    if (from.empty()) return std::string(s);
    std::string r;
    size_t i = 0;
    while (i < s.size()) {
        if (i + from.size() <= s.size() && SameTextAscii(s.substr(i, from.size()), from)) {
            r += to;
            i += from.size();
        } else {
            r += s[i++];
        }
    }
    return r;
}

std::string PathFileName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
