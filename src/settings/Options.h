#pragma once
// The user's options (Options.ini, section "Options"), the gradient colour table and
// the autostart entry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A plain object; each field is named after its key in Options.ini. A new instance
// holds zero, false and empty values until LoadOptions fills it.
struct TOptions {
    std::int32_t Delay = 0;        // recognition delay, milliseconds
    std::int32_t Transparency = 0; // percent
    bool StayOnTop = false;
    bool PlaySound = false;
    bool MinimizeToTray = false;
    bool ConfirmOnExit = false;
    bool DirectlyExecute = false;
    bool ResetTwipAfterCommand = false;
    std::string ErrorWaveFile;
    bool EnableGradient = false;
    std::int32_t GradientNumber = 0; // row of GradientValues()
};

// Fills every field from the "Options" section of `fileName` (OptionsFilePath() when
// not given); missing or unacceptable values get their defaults. Answers false when the
// file exists but could not be read; every field then holds its default.
bool LoadOptions(TOptions &options);
bool LoadOptions(TOptions &options, const std::string &fileName);
// Writes every key in one atomic replace of the file; answers false when the file
// could not be written (it is then unchanged), with the reason in `error` when given.
bool SaveOptions(const TOptions &options);
bool SaveOptions(const TOptions &options, const std::string &fileName, std::string *error = nullptr);

// The default error sound, shipped in the program's data folder.
constexpr const char *kDefaultErrorWave = "error.wav";
// The file to play for an ErrorWaveFile value: an absolute name as it is; a relative
// one in the current directory first, then in the program's data folder. Empty when
// no such file exists.
std::string ResolveErrorWaveFile(const std::string &name);

struct TGradientValueItem {
    std::string Name;
    std::int32_t Value = 0; // hue, 0..239
};

class TGradientValueList {
public:
    int Add(const std::string &name, std::int32_t value);
    int Count() const { return static_cast<int>(FItems.size()); }
    // Null when the index lies outside 0..Count()-1.
    const TGradientValueItem *GetItem(int index) const;
    // The row's hue, or 80 for an index outside the table.
    std::int32_t GetValue(int index) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TGradientValueItem>> FItems;
};

// The table of the gradient hues, built on first use and never changed after.
const TGradientValueList &GradientValues();

// Autostart through an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<name>.desktop.
// Turning it on writes the entry with Exec= the program's path; off removes the entry
// (a missing entry is no error). Answers false when the autostart folder cannot be
// made; throws std::runtime_error when the entry itself cannot be written or removed.
bool SetAutoStart(const std::string &name, const std::string &exePath, bool enable);
// On when the entry exists, its Exec is not empty and it is not Hidden=true.
bool IsAutoStartEnabled(const std::string &name);
// The Exec value for a program path, quoted by the Desktop Entry rules when needed.
std::string DesktopExecValue(const std::string &exePath);
