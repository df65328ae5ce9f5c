#pragma once
// The per-user value store that takes the place of the registry:
// $XDG_CONFIG_HOME/Quorvane/Registry.ini, one section per key path written without a
// leading backslash ("Software\Quorvane"). Values by type:
//   string  the text itself (quoted when blanks or quotes at its ends would be lost)
//   binary  "hex:" and two lower-case hexadecimal digits per byte, in memory order
//   dword   "dword:" and eight hexadecimal digits
// Every call reads the file and every change replaces it atomically; nothing is held
// open between calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TRegValueType { rvNone, rvString, rvBinary, rvDword };

class TRegistryStore {
public:
    // The store of the user: $XDG_CONFIG_HOME/Quorvane/Registry.ini.
    TRegistryStore();
    explicit TRegistryStore(std::string fileName);

    const std::string &FileName() const { return FFileName; }

    TRegValueType ValueType(std::string_view keyPath, std::string_view name) const;
    std::vector<std::string> ValueNames(std::string_view keyPath) const;

    std::optional<std::string> ReadString(std::string_view keyPath, std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view keyPath, std::string_view name) const;
    std::optional<std::uint32_t> ReadDword(std::string_view keyPath, std::string_view name) const;
    // A binary value of exactly eight bytes holding a double.
    std::optional<double> ReadDouble(std::string_view keyPath, std::string_view name) const;

    // Each answers whether the file could be written.
    bool WriteString(std::string_view keyPath, std::string_view name, std::string_view value);
    bool WriteBinary(std::string_view keyPath, std::string_view name, const void *data, std::size_t size);
    bool WriteDword(std::string_view keyPath, std::string_view name, std::uint32_t value);
    bool WriteDouble(std::string_view keyPath, std::string_view name, double value);
    bool DeleteValue(std::string_view keyPath, std::string_view name);
    // Removes the key path with all its values.
    bool DeleteKey(std::string_view keyPath);

private:
    bool Write(std::string_view keyPath, std::string_view name, const std::string &raw);

    std::string FFileName;
};
