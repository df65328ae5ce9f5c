#pragma once
// Shortcut record and the ordered list that owns shortcuts.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class TProgramType : std::uint8_t {
    ptUnknown = 0,
    ptProcess = 1,
    ptText = 2,
    ptScript = 3,
};

// One shortcut: a written word bound to one action. Also serves as a group node in the
// editor's tree (RootNode).
class TShortcut {
public:
    TShortcut() = default;

    // A new shortcut with a fresh key. For ptProcess the text is the target and the
    // parameter is kept; for any other kind the text is split into Script lines.
    static std::unique_ptr<TShortcut> CreateNew(const std::string &text, TProgramType kind,
                                                const std::string &parameter);
    static std::unique_ptr<TShortcut> CreateRoot(const std::string &caption, TProgramType kind);

    // Multi-line description used in trace messages.
    std::string InfoString() const;

    std::string HeaderName;
    bool RootNode = false;
    std::string Key;
    std::string ProgramName;
    std::vector<std::string> Script;
    TProgramType ProgramType = TProgramType::ptUnknown;
    std::string Parameter;
    bool Enabled = false;
    std::int32_t ScriptType = 0;
    // The applications the shortcut is for (the "Applications" key of its section): ids
    // matched against the application in front (see ApplicationMatches). Empty: the
    // shortcut is for every application.
    std::vector<std::string> Applications;

    // True when the shortcut is for every application or for the one `front` names.
    bool AppliesTo(const std::vector<std::string> &front) const;
};

// Ordered collection that owns its shortcuts. Order is insertion order; duplicates of
// keys or header names are not prevented here.
class TShortcutList {
public:
    TShortcutList() = default;
    ~TShortcutList();
    TShortcutList(const TShortcutList &) = delete;
    TShortcutList &operator=(const TShortcutList &) = delete;

    // Takes ownership; returns the new index.
    int Add(std::unique_ptr<TShortcut> profile);
    int Count() const { return static_cast<int>(FItems.size()); }
    // Borrowed; stays owned by the list. Index must be within 0..Count()-1.
    TShortcut *Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    int IndexOfKey(const std::string &key) const;
    int IndexOfHeaderName(const std::string &name) const;
    bool Delete(int index);
    // Throws std::runtime_error when no profile has the key; the list is then unchanged.
    bool DeleteByKey(const std::string &key);
    void Clear();

    // The shortcut file: one INI section per shortcut, named by its key.
    // Replaces the list with the file's shortcuts, in file order; a missing or unreadable
    // file gives an empty list. Always answers true.
    bool LoadFromFile(const std::string &fileName);
    // Writes the list to the file in one atomic replace, dropping sections of shortcuts
    // no longer in the list. Answers false when the file could not be written; the
    // previous file is then left as it was, and `error` (when given) holds the reason.
    bool SaveToFile(const std::string &fileName, std::string *error = nullptr);
    // Adds the shortcuts of another shortcut file whose keys are not yet in the list.
    // The file's shortcuts are its sections that carry "HeaderName" or "ProgramType":
    // Program sections and sections of no known kind only when their "ProgramName" is
    // not blank, Text and Script sections always; other sections are not looked at.
    // `total` is the number of the file's shortcuts, `imported` the number added (the
    // rest were in the list already). False, with the reason in `failure`, when the file
    // cannot be read or holds no shortcut; the list is then unchanged.
    bool ImportFromFile(const std::string &fileName, int &total, int &imported, std::string &failure);

    // A deep copy, for handing an unchanging snapshot to another thread.
    std::unique_ptr<TShortcutList> Clone() const;

private:
    std::vector<std::unique_ptr<TShortcut>> FItems;
};

// The ids of an "Applications" value: the pieces between ";", trimmed, empty ones left
// out, each once (ASCII case ignored).
std::vector<std::string> SplitApplicationIds(std::string_view text);
// The ids joined with ";", as the "Applications" value is written.
std::string JoinApplicationIds(const std::vector<std::string> &ids);
// True when one of the shortcut's application `ids` names the application `front`: equal,
// ASCII case ignored, to one of the names it goes by (a window's WM_CLASS class and
// instance, or a Wayland app id). An application that is not known (no names) matches
// nothing.
bool ApplicationMatches(const std::vector<std::string> &ids, const std::vector<std::string> &front);

// A fresh 128-bit random key in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hexadecimal. Empty when no random source is available.
std::string NewProfileKey();
std::string ProgramTypeName(TProgramType t);
TProgramType ProgramTypeFromInt(int value);
int ProgramTypeToInt(TProgramType t);
// 0 gives "VBScript", 1 "JavaScript"; any other value leaves `name` as passed in.
void ScriptLanguageName(std::int32_t scriptType, std::string &name);
