#pragma once
// INI files with the private-profile rules both data files rely on:
// - section and key names are found regardless of ASCII letter case;
// - blanks around a value, and then one pair of matching quotation marks (" or '), are
//   not part of it; a value is read as at most its first 2047 bytes;
// - integers are written in decimal and read in decimal or as hexadecimal after "0x";
// - writing a key replaces its line where it stands or appends it at the end of its
//   section; a new section is appended at the end of the file; every other line is
//   kept as it was;
// - any number of sections can be listed.
//
// The file is read once when the object is made; changes collect in memory and
// UpdateFile writes them in one atomic replace of the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Longest value a read answers, in bytes.
constexpr std::size_t kIniValueMax = 2047;

class TIniFile {
public:
    // Reads `fileName` now. A missing file reads as an empty one.
    explicit TIniFile(std::string fileName);
    // Parses `text` as the contents of `fileName`; nothing is read from disk.
    TIniFile(std::string fileName, std::string_view text);

    const std::string &FileName() const { return FFileName; }
    // False when the file exists but could not be read; it then reads as empty.
    bool ReadOk() const { return FReadOk; }

    // Section names in file order; a name that occurs twice is listed once.
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order.
    std::vector<std::string> ReadSectionKeys(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // The value, or `def` when the key is missing (an empty value reads as empty).
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // The value with only the blanks around it removed: quotes kept, no length limit.
    // Empty when the key is missing.
    std::optional<std::string> ReadRaw(std::string_view section, std::string_view key) const;
    // The value read with TryParseIniInt, or `def` when missing or not a whole number.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;

    // Carriage returns and line feeds in names and values are written as blanks, so a
    // value can never start a line of its own. In names they count as blanks in every
    // look-up too (a lone carriage return inside a line of the file included), so a
    // name that ReadSections or ReadSectionKeys answers can always be written again.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void DeleteKey(std::string_view section, std::string_view key);
    // Removes the section with every line in it.
    void EraseSection(std::string_view section);

    bool Modified() const { return FModified; }
    // Writes the changes made since the file was read, replacing the file atomically.
    // Answers true when there was nothing to write or the file was replaced; false
    // (with `error` set) when it could not be, the previous file then being untouched.
    bool UpdateFile(std::string *error = nullptr);

private:
    struct TLine {
        std::string Text;
        std::size_t Eq = std::string::npos; // position of '=' in a key line
    };
    struct TSection {
        std::string Name;
        std::string Header; // the header line as read or written; empty for the lines before the first section
        bool Erased = false;
        std::vector<TLine> Lines;
        std::unordered_map<std::string, std::size_t> Keys; // lower-case key -> first line
    };

    void Parse(std::string_view text);
    const TSection *Find(std::string_view section) const;
    const TLine *FindLine(std::string_view section, std::string_view key) const;
    TSection &FindOrAdd(std::string_view section);
    std::string Serialize() const;

    std::string FFileName;
    bool FReadOk = true;
    bool FModified = false;
    bool FBom = false;
    std::string FEol = "\n";
    std::vector<TSection> FSections;
    std::unordered_map<std::string, std::vector<std::size_t>> FIndex; // lower-case name -> sections
};

// Profile integers: an optional sign, then decimal digits or "0x"/"0X" and hexadecimal
// digits; the whole text must be used and the value must fit 32 bits signed.
bool TryParseIniInt(std::string_view text, std::int32_t &value);
// The wider integer syntax of option values: optional leading blanks, an optional
// sign, then decimal digits or hexadecimal digits after "$", "x" or "0x" (either case).
// The whole text must be used and the value must fit 32 bits signed.
bool TryParseInt32(std::string_view text, std::int32_t &value);
