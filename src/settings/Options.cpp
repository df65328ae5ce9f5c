#include "Options.h"

#include "UserDataFolder.h"
#include "base/InstalledData.h"
#include "base/StrUtil.h"
#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *kSection = "Options";

std::int32_t readInt(const TIniFile &ini, const char *key, std::int32_t def)
{
    if (!ini.ValueExists(kSection, key)) return def;
    std::int32_t v = 0;
    return TryParseInt32(ini.ReadString(kSection, key, ""), v) ? v : def;
}

bool readBool(const TIniFile &ini, const char *key, bool def) { return readInt(ini, key, def ? 1 : 0) != 0; }

bool isFile(const fs::path &p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

} // namespace

std::string ResolveErrorWaveFile(const std::string &name)
{
    if (name.empty()) return {};
    const fs::path p(name);
    if (p.is_absolute()) return isFile(p) ? name : std::string();
    std::error_code ec;
    const fs::path here = fs::current_path(ec) / p;
    if (!ec && isFile(here)) return here.lexically_normal().string();
    const fs::path shipped = fs::path(QvDataDir()) / p;
    return isFile(shipped) ? shipped.lexically_normal().string() : std::string();
}

bool LoadOptions(TOptions &options) { return LoadOptions(options, OptionsFilePath()); }

bool LoadOptions(TOptions &o, const std::string &fileName)
{
    const TIniFile ini(fileName);
    o.EnableGradient = readBool(ini, "EnableGradient", true);
    o.GradientNumber = readInt(ini, "GradientNumber", 0);
    if (o.GradientNumber >= GradientValues().Count()) o.GradientNumber = 0;
    o.Delay = readInt(ini, "Delay", 1000);
    if (o.Delay < 100 || o.Delay > 50000) o.Delay = 1000;
    o.Transparency = readInt(ini, "Transparency", 10);
    if (o.Transparency < 0 || o.Transparency > 90) o.Transparency = 25;
    o.StayOnTop = readBool(ini, "StayOnTop", true);
    o.PlaySound = readBool(ini, "PlaySound", true);
    o.ErrorWaveFile = ini.ReadString(kSection, "ErrorWaveFile", kDefaultErrorWave);
    if (ResolveErrorWaveFile(o.ErrorWaveFile).empty()) o.ErrorWaveFile = kDefaultErrorWave;
    o.MinimizeToTray = readBool(ini, "MinimizeToTray", true);
    o.ConfirmOnExit = readBool(ini, "ConfirmOnExit", true);
    o.DirectlyExecute = readBool(ini, "DirectlyExecute", true);
    o.ResetTwipAfterCommand = readBool(ini, "ResetTwipAfterCommand", true);
    return ini.ReadOk();
}

bool SaveOptions(const TOptions &options) { return SaveOptions(options, OptionsFilePath()); }

bool SaveOptions(const TOptions &o, const std::string &fileName, std::string *error)
{
    TIniFile ini(fileName);
    // A file that exists but cannot be read is not replaced: its other sections would be lost.
    if (!ini.ReadOk()) {
        if (error) *error = "the file exists but cannot be read";
        return false;
    }
    auto b = [](bool v) { return v ? "1" : "0"; };
    ini.WriteString(kSection, "EnableGradient", b(o.EnableGradient));
    ini.WriteInteger(kSection, "GradientNumber", o.GradientNumber);
    ini.WriteInteger(kSection, "Delay", o.Delay);
    ini.WriteInteger(kSection, "Transparency", o.Transparency);
    ini.WriteString(kSection, "StayOnTop", b(o.StayOnTop));
    ini.WriteString(kSection, "PlaySound", b(o.PlaySound));
    ini.WriteString(kSection, "ErrorWaveFile", o.ErrorWaveFile);
    ini.WriteString(kSection, "MinimizeToTray", b(o.MinimizeToTray));
    ini.WriteString(kSection, "ConfirmOnExit", b(o.ConfirmOnExit));
    ini.WriteString(kSection, "DirectlyExecute", b(o.DirectlyExecute));
    ini.WriteString(kSection, "ResetTwipAfterCommand", b(o.ResetTwipAfterCommand));
    return ini.UpdateFile(error);
}

int TGradientValueList::Add(const std::string &name, std::int32_t value)
{
    FItems.push_back(std::make_unique<TGradientValueItem>(TGradientValueItem{name, value}));
    return Count() - 1;
}

const TGradientValueItem *TGradientValueList::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int32_t TGradientValueList::GetValue(int index) const
{
    const TGradientValueItem *item = GetItem(index);
    return item ? item->Value : 80;
}

const TGradientValueList &GradientValues()
{
    static const TGradientValueList list = [] {
        TGradientValueList l;
        l.Add("Golden Yellow", 37);
        l.Add("Light Orange", 14);
        l.Add("Light Yellow", 41);
        l.Add("Light Green", 53);
        l.Add("Light Blue", 123);
        l.Add("Light Violet", 186);
        l.Add("Light Pink", 214);
        l.Add("Light Red", 238);
        return l;
    }();
    return list;
}

// --- Autostart ---

namespace {

fs::path autostartFile(const std::string &name)
{
    return fs::path(XdgConfigHome()) / "autostart" / (name + ".desktop");
}

// Desktop Entry string escapes (applied after the Exec quoting): \s \n \t \r \\.
std::string escapeString(const std::string &s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\t': r += "\\t"; break;
        case '\r': r += "\\r"; break;
        default: r += c;
        }
    }
    return r;
}

std::string unescapeString(const std::string &s)
{
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            r += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            r += s[i];
        }
    }
    return r;
}

} // namespace

std::string DesktopExecValue(const std::string &exePath)
{
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string arg;
    for (char c : exePath) arg += c == '%' ? std::string("%%") : std::string(1, c);
    if (arg.find_first_of(reserved) != std::string::npos) {
        std::string q = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
            q += c;
        }
        arg = q + "\"";
    }
    return escapeString(arg);
}

bool SetAutoStart(const std::string &name, const std::string &exePath, bool enable)
{
    const fs::path file = autostartFile(name);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!fs::is_directory(file.parent_path(), ec)) return false;

    if (!enable) {
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            throw std::runtime_error("Cannot remove " + file.string() + ": " + std::strerror(errno));
        return true;
    }
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=" + escapeString(name) + "\nExec=" + DesktopExecValue(exePath) + "\n";
    std::string error;
    if (!WriteFileAtomically(file.string(), entry, &error)) throw std::runtime_error(error);
    return true;
}

bool IsAutoStartEnabled(const std::string &name)
{
    std::ifstream in(autostartFile(name));
    if (!in) return false;
    std::string line, exec;
    bool inEntry = false, hidden = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = unescapeString(Trim(line.substr(eq + 1)));
        if (key == "Exec") exec = value;
        else if (key == "Hidden") hidden = value == "true";
    }
    return !Trim(exec).empty() && !hidden;
}
