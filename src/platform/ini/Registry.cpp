/*
 * Keeps typed registry-style values in an INI file, one section per key path and one key per value
 * name. Every public method builds a fresh TIniFile from FFileName, so each read sees the file as
 * it is on disk at that moment. Writes and deletes go through the same read, change and UpdateFile
 * sequence, and give up without touching the file when it could not be read. A value carries its
 * type in its text: a "hex:" or "dword:" prefix marks binary or dword, and anything else, or
 * anything in matching quotes, is a string.
 */
#include "Registry.h"

#include "IniFile.h"
#include "base/InstalledData.h"
#include "base/StrUtil.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Type prefixes are matched without regard to ASCII case, so "HEX:0a" also reads as binary.
constexpr std::string_view kHex = "hex:";
constexpr std::string_view kDword = "dword:";

// "\Software\Quorvane\" and "Software\Quorvane" name the same key.
std::string section(std::string_view keyPath)
{
    while (!keyPath.empty() && keyPath.front() == '\\') keyPath.remove_prefix(1);
    while (!keyPath.empty() && keyPath.back() == '\\') keyPath.remove_suffix(1);
    // A path made only of backslashes becomes the empty section name.
    return std::string(keyPath);
}

bool typed(std::string_view raw, std::string_view prefix)
{
    return raw.size() >= prefix.size() && SameTextAscii(raw.substr(0, prefix.size()), prefix);
}

bool isQuoted(std::string_view raw)
{
    // At least two characters are needed, so a lone quote is plain text; the closing mark must
    // equal the opening one, so 'a" is not quoted.
    return raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front();
}

// The stored text as written. A quoted value is always a string, so strings that would
// lose blanks or quotes at their ends, or that look like another type, are quoted.
std::optional<std::string> rawValue(const std::string &file, std::string_view keyPath, std::string_view name)
{
    // Each call parses the whole file again; ReadRaw keeps the quotes and has no 2047-byte limit,
    // which the type tests and the unquoting below rely on.
    return TIniFile(file).ReadRaw(section(keyPath), name);
}

// Quoting wins over a prefix: "hex:00" in quotes is a string, while hex:00 without quotes is
// binary.
bool isText(std::string_view raw) { return isQuoted(raw) || (!typed(raw, kHex) && !typed(raw, kDword)); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a non-hexadecimal character; each caller then rejects the whole value.
    return -1;
}

} // namespace

TRegistryStore::TRegistryStore() : FFileName(QvConfigFolder() + "/Registry.ini") {}

TRegistryStore::TRegistryStore(std::string fileName) : FFileName(std::move(fileName)) {}

TRegValueType TRegistryStore::ValueType(std::string_view keyPath, std::string_view name) const
{
    const auto raw = rawValue(FFileName, keyPath, name);
    if (!raw) return TRegValueType::rvNone;
    if (isText(*raw)) return TRegValueType::rvString;
    if (typed(*raw, kHex)) return TRegValueType::rvBinary;
    if (typed(*raw, kDword)) return TRegValueType::rvDword;
    return TRegValueType::rvString;
}

std::vector<std::string> TRegistryStore::ValueNames(std::string_view keyPath) const
{
    // Names come straight from the INI section, in file order.
    return TIniFile(FFileName).ReadSectionKeys(section(keyPath));
}

std::optional<std::string> TRegistryStore::ReadString(std::string_view keyPath, std::string_view name) const
{
    const auto raw = rawValue(FFileName, keyPath, name);
    if (!raw || !isText(*raw)) return std::nullopt;
    // Only one pair of quotes is stripped, undoing the single pair WriteString adds.
    return isQuoted(*raw) ? raw->substr(1, raw->size() - 2) : *raw;
}

std::optional<std::vector<std::uint8_t>> TRegistryStore::ReadBinary(std::string_view keyPath,
                                                                    std::string_view name) const
{
    const auto raw = rawValue(FFileName, keyPath, name);
    if (!raw || isText(*raw) || !typed(*raw, kHex)) return std::nullopt;
    const std::string_view digits = std::string_view(*raw).substr(kHex.size());
    // An odd digit count is refused rather than padded; "hex:0aff" yields {10, 255}, and "hex:"
    // alone yields an empty vector.
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = hexDigit(digits[i]), lo = hexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

std::optional<std::uint32_t> TRegistryStore::ReadDword(std::string_view keyPath, std::string_view name) const
{
    const auto raw = rawValue(FFileName, keyPath, name);
    if (!raw || isText(*raw) || !typed(*raw, kDword)) return std::nullopt;
    const std::string_view digits = std::string_view(*raw).substr(kDword.size());
    // One to eight digits are taken, so "dword:ff" reads as 255; nine or more are refused because
    // they could overflow 32 bits.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

std::optional<double> TRegistryStore::ReadDouble(std::string_view keyPath, std::string_view name) const
{
    const auto bytes = ReadBinary(keyPath, name);
    if (!bytes || bytes->size() != sizeof(double)) return std::nullopt;
    double d = 0;
    // The stored bytes are this machine's in-memory representation of the double, as WriteDouble
    // wrote them.
    std::memcpy(&d, bytes->data(), sizeof d);
    return d;
}

bool TRegistryStore::Write(std::string_view keyPath, std::string_view name, const std::string &raw)
{
    std::error_code ec;
    // The error is only collected in ec and not checked; the result comes from ReadOk and
    // UpdateFile alone.
    std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(), ec);
    TIniFile ini(FFileName);
    if (!ini.ReadOk()) return false; // never replace a file that could not be read
    ini.WriteString(section(keyPath), name, raw);
    return ini.UpdateFile();
}

bool TRegistryStore::WriteString(std::string_view keyPath, std::string_view name, std::string_view value)
{
    std::string raw(value);
    // Any byte up to 32 at either end counts, control characters included, because the INI reader
    // would trim blanks there.
    const bool blankEnds =
        !raw.empty() && (static_cast<unsigned char>(raw.front()) <= 32 || static_cast<unsigned char>(raw.back()) <= 32);
    // Quotes are added in three cases: ends that would be trimmed, text already in matching quotes
    // (so "x" in quotes is stored with a second pair and reads back with its own), and text
    // starting with hex: or dword:. Line breaks are still written as blanks by TIniFile.
    if (blankEnds || isQuoted(raw) || !isText(raw)) raw = "\"" + raw + "\"";
    return Write(keyPath, name, raw);
}

bool TRegistryStore::WriteBinary(std::string_view keyPath, std::string_view name, const void *data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string raw(kHex);
    const auto *p = static_cast<const std::uint8_t *>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first, in lower-case digits: byte 0xA5 becomes "a5".
        raw += digits[p[i] >> 4];
        raw += digits[p[i] & 15];
    }
    return Write(keyPath, name, raw);
}

bool TRegistryStore::WriteDword(std::string_view keyPath, std::string_view name, std::uint32_t value)
{
    char buf[16];
    // Always eight zero-padded digits, so 255 becomes "dword:000000ff"; ReadDword also accepts
    // fewer.
    std::snprintf(buf, sizeof buf, "%08x", value);
    return Write(keyPath, name, std::string(kDword) + buf);
}

bool TRegistryStore::WriteDouble(std::string_view keyPath, std::string_view name, double value)
{
    // An eight-byte binary value, which is exactly what ReadDouble requires.
    return WriteBinary(keyPath, name, &value, sizeof value);
}

bool TRegistryStore::DeleteValue(std::string_view keyPath, std::string_view name)
{
    TIniFile ini(FFileName);
    if (!ini.ReadOk()) return false;
    // UpdateFile answers true when there is nothing to write.
    ini.DeleteKey(section(keyPath), name);
    return ini.UpdateFile();
}

bool TRegistryStore::DeleteKey(std::string_view keyPath)
{
    TIniFile ini(FFileName);
    if (!ini.ReadOk()) return false;
    ini.EraseSection(section(keyPath));
    return ini.UpdateFile();
}
