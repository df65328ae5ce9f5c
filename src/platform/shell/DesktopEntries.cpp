/*
 * Reads desktop entry files and searches the XDG data directories for them: ReadDesktopEntry
 * parses one file and filters out entries that cannot be started, and FindDesktopEntry and
 * ListDesktopEntries walk the folders that dataDirs lists in precedence order, letting the first
 * file of each relative id hide later ones. DesktopEntryProgram picks the application's program
 * out of the Exec words. DesktopEntryCommand turns those words plus caller parameters into the
 * final argument list.
 */
#include "DesktopEntries.h"

#include "ProgramKinds.h"
#include "ShellWords.h"
#include "base/StrUtil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// String-level unescaping of a desktop entry value: \s \n \t \r \\.
std::string unescapeValue(const std::string &v)
{
    // Example: "a\sb" becomes "a b", and "\$" stays "\$". A lone trailing backslash is copied as
    // is because it has no following character.
    std::string r;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char n = v[++i];
            switch (n) {
            case 's': r += ' '; break;
            case 'n': r += '\n'; break;
            case 't': r += '\t'; break;
            case 'r': r += '\r'; break;
            case '\\': r += '\\'; break;
            default:
                r += '\\';
                r += n;
                break; // left for the Exec quoting level
            }
        } else {
            r += v[i];
        }
    }
    return r;
}

// XDG_DATA_HOME counts only when it is absolute; otherwise HOME/.local/share is used. Relative and
// empty entries of XDG_DATA_DIRS are dropped, and an unset or empty XDG_DATA_DIRS falls back to
// /usr/local/share then /usr/share.
std::vector<std::string> dataDirs()
{
    std::vector<std::string> dirs;
    const char *home = std::getenv("XDG_DATA_HOME");
    if (home && home[0] == '/') dirs.emplace_back(home);
    else if (const char *h = std::getenv("HOME")) dirs.push_back(std::string(h) + "/.local/share");
    const char *rest = std::getenv("XDG_DATA_DIRS");
    const std::string list = (rest && *rest) ? rest : "/usr/local/share:/usr/share";
    for (const auto &d : SplitByChar(list + ":", ':'))
        if (!d.empty() && d[0] == '/') dirs.push_back(d);
    return dirs;
}

// True when a word of an Exec line holds a field code ("%%" is a literal percent sign).
bool hasFieldCode(const std::string &word)
{
    // Example: "100%%" gives false, while "%U", "x%fy" and a word ending in a lone "%" give true.
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') continue;
        if (i + 1 < word.size() && word[i + 1] == '%') ++i;
        else return true;
    }
    return false;
}

} // namespace

std::optional<TDesktopEntry> ReadDesktopEntry(const std::string &path)
{
    // Only keys inside a [Desktop Entry] group are read, and any later group header ends it.
    // Localized keys such as "Name[de]" never equal the plain key and are ignored. For a key that
    // is repeated, the last value wins. Trailing CR is stripped so files with CRLF line ends parse
    // the same.
    std::ifstream in(path);
    if (!in) return std::nullopt;
    TDesktopEntry e;
    e.Path = path;
    std::string line, type, exec;
    bool inGroup = false, hidden = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "Type") type = value;
        else if (key == "Exec") exec = unescapeValue(value);
        else if (key == "Hidden") hidden = value == "true";
        else if (key == "NoDisplay") e.NoDisplay = value == "true";
        else if (key == "Name") e.Name = unescapeValue(value);
        else if (key == "Icon") e.Icon = unescapeValue(value);
        else if (key == "Terminal") e.Terminal = value == "true";
        else if (key == "NoDisplay") e.NoDisplay = value == "true";
    }
    // Hidden=true drops the entry even when every other key is valid.
    if (type != "Application" || hidden || exec.empty()) return std::nullopt;
    e.Exec = SplitDesktopExec(exec);
    // A field code in the program's place would start a file, an option or the entry's
    // name as the program: such an entry cannot be started.
    if (e.Exec.empty() || e.Exec.front().empty() || hasFieldCode(e.Exec.front())) return std::nullopt;
    return e;
}

std::string DesktopEntryProgram(const TDesktopEntry &e)
{
    // Example: "env LANG=C gedit %U" skips the assignment and gives "gedit". "env A=1" alone
    // leaves i past the end and gives "".
    size_t i = 0;
    if (!e.Exec.empty() && PathFileName(e.Exec[0]) == "env") // env VAR=value... program
        for (i = 1; i < e.Exec.size() && e.Exec[i].find('=') != std::string::npos; ++i) {}
    if (i >= e.Exec.size()) return "";
    const std::string program = PathFileName(e.Exec[i]);
    return IsLauncherProgram(program) ? "" : program;
}

std::optional<TDesktopEntry> FindDesktopEntry(const std::string &name, bool shownOnly)
{
    // The id is the path relative to the applications folder, e.g. "kde/foo.desktop", so
    // same-named files in different subfolders are distinct. A file takes its id even when it is
    // unreadable or not an application, and still hides later ones.
    std::set<std::string> seen; // a desktop id in a directory of higher precedence hides later ones
    for (const auto &dir : dataDirs()) {
        const fs::path apps = fs::path(dir) / "applications";
        std::error_code ec;
        if (!fs::is_directory(apps, ec)) continue;
        for (fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const fs::path &p = it->path();
            if (p.extension() != ".desktop") continue;
            const std::string id = fs::relative(p, apps, ec).string();
            if (!seen.insert(id).second) continue;
            const std::string stem = p.stem().string();
            const auto dot = stem.rfind('.');
            // Example: the stem "org.gnome.gedit" gives "gedit"; a stem without a dot is used
            // whole.
            const std::string lastPart = dot == std::string::npos ? stem : stem.substr(dot + 1);
            const bool nameHit = SameTextAscii(stem, name) || SameTextAscii(lastPart, name);
            auto e = ReadDesktopEntry(p.string());
            if (!e || (shownOnly && e->NoDisplay)) continue;
            if (nameHit || SameTextAscii(DesktopEntryProgram(*e), name) || SameTextAscii(Trim(e->Name), name)) return e;
        }
    }
    return std::nullopt;
}

std::vector<std::string> DesktopEntryFolders()
{
    std::vector<std::string> out;
    for (const auto &dir : dataDirs()) out.push_back((fs::path(dir) / "applications").string());
    return out;
}

// Uses the same id rule as FindDesktopEntry, so a user's copy of an entry replaces the system one
// in the list.
std::vector<TDesktopEntry> ListDesktopEntries()
{
    std::vector<TDesktopEntry> out;
    std::set<std::string> seen;
    for (const auto &folder : DesktopEntryFolders()) {
        const fs::path apps(folder);
        std::error_code ec;
        if (!fs::is_directory(apps, ec)) continue;
        for (fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const fs::path &p = it->path();
            if (p.extension() != ".desktop") continue;
            if (!seen.insert(fs::relative(p, apps, ec).string()).second) continue;
            if (auto e = ReadDesktopEntry(p.string())) out.push_back(std::move(*e));
        }
    }
    return out;
}

// Example: Exec "gedit %U %F" with params {"a.txt"} gives {"gedit","a.txt"}, because only the
// first file or URL code takes the params. "%i" becomes two words, or none without an icon. A word
// "%d" expands to nothing and is dropped. "--name=%c" becomes "--name=" plus the Name.
std::vector<std::string> DesktopEntryCommand(const TDesktopEntry &e, const std::vector<std::string> &params)
{
    std::vector<std::string> out;
    bool paramsPlaced = false;
    for (const auto &arg : e.Exec) {
        if (arg == "%f" || arg == "%F" || arg == "%u" || arg == "%U") {
            if (!paramsPlaced) out.insert(out.end(), params.begin(), params.end());
            paramsPlaced = true;
            continue;
        }
        if (arg == "%i") {
            if (!e.Icon.empty()) out.insert(out.end(), {"--icon", e.Icon});
            continue;
        }
        std::string r;
        for (size_t i = 0; i < arg.size(); ++i) {
            if (arg[i] != '%' || i + 1 >= arg.size()) {
                r += arg[i];
                continue;
            }
            const char code = arg[++i];
            if (code == '%') r += '%';
            else if (code == 'c') r += e.Name;
            else if (code == 'k') r += e.Path;
            // every other code (deprecated ones included) expands to nothing
        }
        // A word that was empty before expansion, such as a quoted "", is kept. Only words emptied
        // by expansion are removed.
        if (!r.empty() || arg.find('%') == std::string::npos) out.push_back(r);
    }
    if (!paramsPlaced) out.insert(out.end(), params.begin(), params.end());
    return out;
}
