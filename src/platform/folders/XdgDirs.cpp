/*
 * Resolves the user's freedesktop base and user directories afresh on each call, reading the
 * environment and falling back to home-based defaults when a variable is unset or not an absolute
 * path. XdgUserDir scans user-dirs.dirs line by line for one key and passes the value of the last
 * matching line to parseUserDirValue, which removes the quotes and escapes and expands a leading
 * $HOME.
 */
#include "XdgDirs.h"

#include "base/InstalledData.h"
#include "base/StrUtil.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string absoluteEnv(const char *name, const std::string &fallback)
{
    // Only a value that starts with '/' counts, so an unset, empty or relative variable gives the
    // fallback.
    const char *v = std::getenv(name);
    return v && v[0] == '/' ? std::string(v) : fallback;
}

std::vector<std::string> absoluteList(const char *name, const std::vector<std::string> &fallback)
{
    // Splits a colon-separated list, for example "/a//:rel::/b" gives {"/a", "/b"}; when no entry
    // survives, the whole fallback list is answered.
    const char *v = std::getenv(name);
    std::vector<std::string> out;
    if (v) {
        std::string cur;
        for (const char *c = v;; ++c) {
            if (*c == ':' || *c == '\0') {
                while (cur.size() > 1 && cur.back() == '/') cur.pop_back();
                if (!cur.empty() && cur[0] == '/') out.push_back(cur); // relative entries are ignored
                cur.clear();
                if (*c == '\0') break;
            } else {
                cur += *c;
            }
        }
    }
    return out.empty() ? fallback : out;
}

// The value of a user-dirs.dirs line: "$HOME/..." or "/..." in double quotes, with
// backslash escapes.
std::optional<std::string> parseUserDirValue(const std::string &raw)
{
    const std::string v = Trim(raw);
    if (v.size() < 2 || v.front() != '"') return std::nullopt;
    std::string text;
    size_t i = 1;
    for (; i < v.size() && v[i] != '"'; ++i) {
        // A backslash makes the next character literal, so \" does not end the value; a backslash
        // that is the last character is kept as itself.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        text += v[i];
    }
    if (i >= v.size()) return std::nullopt; // no closing quote
    // $HOME is expanded only as a whole word: "$HOME/Music" becomes the home folder plus "/Music",
    // while "$HOMEDIR" is refused.
    if (text.rfind("$HOME", 0) == 0 && (text.size() == 5 || text[5] == '/')) return XdgHome() + text.substr(5);
    if (!text.empty() && text[0] == '/') return text;
    return std::nullopt;
}

} // namespace

std::string XdgHome()
{
    const char *h = std::getenv("HOME");
    return h ? std::string(h) : std::string();
}

std::string XdgDataHome() { return absoluteEnv("XDG_DATA_HOME", XdgHome() + "/.local/share"); }
std::string XdgCacheHome() { return absoluteEnv("XDG_CACHE_HOME", XdgHome() + "/.cache"); }
std::vector<std::string> XdgConfigDirs() { return absoluteList("XDG_CONFIG_DIRS", {"/etc/xdg"}); }
std::vector<std::string> XdgDataDirs() { return absoluteList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"}); }

std::optional<std::string> XdgUserDir(const std::string &key)
{
    std::ifstream in(XdgConfigHome() + "/user-dirs.dirs");
    // A missing or unreadable file answers nothing, the same as a missing key.
    if (!in) return std::nullopt;
    const std::string wanted = "XDG_" + key + "_DIR";
    std::optional<std::string> found;
    for (std::string line; std::getline(in, line);) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos || Trim(t.substr(0, eq)) != wanted) continue;
        found = parseUserDirValue(t.substr(eq + 1)); // the last assignment wins, as in a shell
    }
    return found;
}
