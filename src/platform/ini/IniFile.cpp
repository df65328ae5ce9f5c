/*
 * Holds an INI file as sections of raw lines, so that saving writes back comments, blank lines,
 * order, a byte-order mark and the line ending as they were read. Parse fills FSections, whose
 * first entry has no header and holds the lines before any section. FIndex maps each lowercased
 * section name to every slot that carries it, and each section's Keys maps a lowercased key to its
 * line. Reads and writes use the first section of a name and the first line of a key. Writes
 * change lines in place and set FModified, and UpdateFile saves only when that flag is set.
 */
#include "IniFile.h"

#include "AtomicFile.h"
#include "base/StrUtil.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names and values never carry a line break into the file.
std::string oneLine(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        if (c == '\r' || c == '\n') c = ' ';
    return r;
}

// A section or key name as it is compared and written: a line break in it counts as a
// blank, and blanks around it are not part of it. Names read from the file and names
// asked for go through the same rule, so whatever name a listing answers can be read
// and written again.
std::string nameOf(std::string_view s)
{
    const std::string one = oneLine(s);
    return std::string(trimBlanks(one));
}

// The value as read: blanks and one pair of matching quotes removed, cut to the read
// limit without splitting a UTF-8 sequence.
std::string readValue(std::string_view raw)
{
    std::string_view v = trimBlanks(raw);
    // Quotes are removed only when the same quote opens and closes the value, so "abc' keeps both
    // of its quotes.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > kIniValueMax) {
        std::size_t n = kIniValueMax;
        while (n > 0 && (static_cast<unsigned char>(v[n]) & 0xC0) == 0x80) --n;
        v = v.substr(0, n);
    }
    return std::string(v);
}

bool readWholeFile(const std::string &path, std::string &out, bool &missing)
{
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file or folder that is absent counts as missing; any other open failure, or a
        // read error later on, leaves missing false.
        missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseDigits(std::string_view s, int base, bool negative, std::int32_t &value)
{
    if (s.empty()) return false;
    std::int64_t v = 0;
    for (char c : s) {
        const int d = digitValue(c);
        if (d < 0 || d >= base) return false;
        v = v * base + d;
        // The cap is the magnitude of INT32_MIN, and the int64 product cannot overflow below it;
        // "2147483648" passes here but is refused below unless negative, and "0xFFFFFFFF" fails
        // here.
        if (v > 0x80000000LL) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool parseSigned(std::string_view s, bool allowDollarAndX, std::int32_t &value)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        // The sign comes before any prefix, so "-0x10" gives -16.
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return parseDigits(s.substr(2), 16, negative, value);
    // With this option, "$1F", "x1F" and "X1F" are also read as hexadecimal 31.
    if (allowDollarAndX && !s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X'))
        return parseDigits(s.substr(1), 16, negative, value);
    return parseDigits(s, 10, negative, value);
}

} // namespace

bool TryParseIniInt(std::string_view text, std::int32_t &value) { return parseSigned(text, false, value); }

bool TryParseInt32(std::string_view text, std::int32_t &value)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    return parseSigned(text, true, value);
}

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    std::string text;
    bool missing = false;
    if (readWholeFile(FFileName, text, missing)) Parse(text);
    else FReadOk = missing;
    // Only a failed read leaves FSections empty here, because Parse always adds the headerless
    // section.
    if (FSections.empty()) FSections.emplace_back();
}

TIniFile::TIniFile(std::string fileName, std::string_view text) : FFileName(std::move(fileName))
{
    Parse(text);
    if (FSections.empty()) FSections.emplace_back();
}

void TIniFile::Parse(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        FBom = true;
        text.remove_prefix(3);
    }
    const std::size_t firstLf = text.find('\n');
    // CRLF is chosen only when the first line ends with it, and Serialize then ends every line
    // that way.
    if (firstLf != std::string_view::npos && firstLf > 0 && text[firstLf - 1] == '\r') FEol = "\r\n";

    FSections.emplace_back(); // lines before the first section
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A last line without a line break is still read, and text that ends with '\n' yields no
        // extra empty line.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string_view t = trimBlanks(line);
        const std::size_t close = t.rfind(']');
        // A header needs a leading '[' and some ']'; the name lies between '[' and the last ']',
        // and the whole line, including any text after it, is kept as Header.
        if (!t.empty() && t.front() == '[' && close != std::string_view::npos) {
            TSection s;
            s.Name = nameOf(t.substr(1, close - 1));
            s.Header = std::string(line);
            FIndex[LowerAscii(s.Name)].push_back(FSections.size());
            FSections.push_back(std::move(s));
            continue;
        }
        TSection &cur = FSections.back();
        TLine l;
        l.Text = std::string(line);
        // Comment lines, lines without '=' and lines with an empty key name stay plain text with
        // no Eq, so key lookups never find them.
        if (!t.empty() && t.front() != ';') {
            const std::size_t eq = l.Text.find('=');
            if (eq != std::string::npos) {
                const std::string key = LowerAscii(nameOf(std::string_view(l.Text).substr(0, eq)));
                if (!key.empty()) {
                    l.Eq = eq;
                    // emplace keeps an existing entry, so when a key occurs twice in a section the
                    // first line wins.
                    cur.Keys.emplace(key, cur.Lines.size());
                }
            }
        }
        cur.Lines.push_back(std::move(l));
    }
}

const TIniFile::TSection *TIniFile::Find(std::string_view section) const
{
    const auto it = FIndex.find(LowerAscii(nameOf(section)));
    if (it == FIndex.end() || it->second.empty()) return nullptr;
    // A section name that occurs twice is read from its first occurrence; keys in later sections
    // of that name cannot be found.
    return &FSections[it->second.front()];
}

const TIniFile::TLine *TIniFile::FindLine(std::string_view section, std::string_view key) const
{
    const TSection *s = Find(section);
    if (!s) return nullptr;
    const auto it = s->Keys.find(LowerAscii(nameOf(key)));
    return it == s->Keys.end() ? nullptr : &s->Lines[it->second];
}

TIniFile::TSection &TIniFile::FindOrAdd(std::string_view section)
{
    const std::string name = nameOf(section);
    auto &slots = FIndex[LowerAscii(name)];
    // An existing section is reused; otherwise one is appended at the end with a header built from
    // the normalised name.
    if (!slots.empty()) return FSections[slots.front()];
    TSection s;
    s.Name = name;
    s.Header = "[" + name + "]";
    slots.push_back(FSections.size());
    FSections.push_back(std::move(s));
    FModified = true;
    return FSections.back();
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < FSections.size(); ++i) {
        const TSection &s = FSections[i];
        // The headerless leading section, erased sections and later duplicates are left out, so
        // each name is listed once.
        if (s.Erased || s.Header.empty()) continue;
        const auto it = FIndex.find(LowerAscii(s.Name));
        if (it != FIndex.end() && !it->second.empty() && it->second.front() == i) names.push_back(s.Name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSectionKeys(std::string_view section) const
{
    std::vector<std::string> keys;
    const TSection *s = Find(section);
    if (!s) return keys;
    for (std::size_t i = 0; i < s->Lines.size(); ++i) {
        const TLine &l = s->Lines[i];
        if (l.Eq == std::string::npos) continue;
        // The name is taken again from the line text, so it keeps the case it has in the file.
        std::string key = nameOf(std::string_view(l.Text).substr(0, l.Eq));
        // A key written twice is listed once, where it first stands.
        const auto it = s->Keys.find(LowerAscii(key));
        if (it != s->Keys.end() && it->second == i) keys.push_back(std::move(key));
    }
    return keys;
}

bool TIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindLine(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const TLine *l = FindLine(section, key);
    // The value is everything after the first '=', so "a=b=c" reads as "b=c".
    return l ? readValue(std::string_view(l->Text).substr(l->Eq + 1)) : std::string(def);
}

std::optional<std::string> TIniFile::ReadRaw(std::string_view section, std::string_view key) const
{
    const TLine *l = FindLine(section, key);
    if (!l) return std::nullopt;
    // Unlike ReadString, quotes and overlong text are kept; only the surrounding blanks are
    // removed.
    return std::string(trimBlanks(std::string_view(l->Text).substr(l->Eq + 1)));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    const TLine *l = FindLine(section, key);
    if (!l) return def;
    std::int32_t v = 0;
    // A value that does not parse gives def; "0x1F" gives 31, while "$1F" gives def because this
    // reader has no $ form.
    return TryParseIniInt(readValue(std::string_view(l->Text).substr(l->Eq + 1)), v) ? v : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    TSection &s = FindOrAdd(section);
    const std::string name = nameOf(key);
    TLine line;
    // The line is rebuilt as name=value, so a line that is replaced loses its own spacing and
    // quotes.
    line.Text = name + "=" + oneLine(value);
    line.Eq = name.size();

    const std::string lower = LowerAscii(name);
    const auto it = s.Keys.find(lower);
    if (it != s.Keys.end()) {
        TLine &old = s.Lines[it->second];
        // Writing the value that is already there leaves FModified alone, so UpdateFile does not
        // rewrite the file.
        if (old.Text != line.Text) {
            old = std::move(line);
            FModified = true;
        }
        return;
    }
    // Appended after the last non-blank line, so blank lines that part this section from
    // the next stay where they are. Only blank lines move, and they hold no keys.
    std::size_t at = s.Lines.size();
    while (at > 0 && trimBlanks(s.Lines[at - 1].Text).empty()) --at;
    s.Lines.insert(s.Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    // Only blank lines follow the insertion point, so the indexes of the other keys stay valid.
    s.Keys.emplace(lower, at);
    FModified = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    const auto idx = FIndex.find(LowerAscii(nameOf(section)));
    if (idx == FIndex.end() || idx->second.empty()) return;
    TSection &s = FSections[idx->second.front()];
    const std::string lower = LowerAscii(nameOf(key));
    // A key that is absent changes nothing and leaves FModified unset.
    if (!s.Keys.count(lower)) return;
    // Every line with the key is removed, duplicates included, and Keys is rebuilt because later
    // line indexes have shifted.
    std::vector<TLine> kept;
    for (auto &l : s.Lines) {
        if (l.Eq != std::string::npos && LowerAscii(nameOf(std::string_view(l.Text).substr(0, l.Eq))) == lower)
            continue;
        kept.push_back(std::move(l));
    }
    s.Lines = std::move(kept);
    s.Keys.clear();
    for (std::size_t i = 0; i < s.Lines.size(); ++i)
        if (s.Lines[i].Eq != std::string::npos)
            s.Keys.emplace(LowerAscii(nameOf(std::string_view(s.Lines[i].Text).substr(0, s.Lines[i].Eq))), i);
    FModified = true;
}

void TIniFile::EraseSection(std::string_view section)
{
    const auto it = FIndex.find(LowerAscii(nameOf(section)));
    if (it == FIndex.end() || it->second.empty()) return;
    // Erased sections stay in FSections so that the slot numbers kept elsewhere stay valid;
    // dropping the index entry makes a later write create a new section at the end.
    for (const std::size_t i : it->second) FSections[i].Erased = true;
    FIndex.erase(it);
    FModified = true;
}

std::string TIniFile::Serialize() const
{
    std::string out;
    if (FBom) out = "\xEF\xBB\xBF";
    for (const TSection &s : FSections) {
        if (s.Erased) continue;
        // The headerless leading section writes no header line, and every line gets FEol, so a
        // file without a final line break gains one.
        if (!s.Header.empty()) out.append(s.Header).append(FEol);
        for (const TLine &l : s.Lines) out.append(l.Text).append(FEol);
    }
    return out;
}

bool TIniFile::UpdateFile(std::string *error)
{
    if (!FModified) return true;
    // When saving fails, FModified stays set, so a later UpdateFile tries again.
    if (!WriteFileAtomically(FFileName, Serialize(), error)) return false;
    FModified = false;
    return true;
}
