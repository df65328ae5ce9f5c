#pragma once
// The built-in vocabulary: common words bound to programs or internal commands, so that
// words like "mail" or "excel" work without any shortcut of the user's.
#include <memory>
#include <string>
#include <vector>

class TShortcutList;

// The process-wide vocabulary list, built on first use (before any window exists) and
// never changed afterwards, so any thread may read it without a lock.
std::shared_ptr<const TShortcutList> BuiltInCommands();

// Appends one vocabulary entry (a Program shortcut) to `list`.
void AddBuiltInCommand(TShortcutList &list, const std::string &word, const std::string &alternatives);

// The address that "search" and "www" open: a search site's home page.
extern const char *const kSearchAddress;

// The display form of an alternatives text: "Internal:open_cp" -> "Open Control Panel".
std::string DescribeCommandTarget(const std::string &alternatives);
// The text followed by spaces up to `width`; never cut.
std::string PadToWidth(const std::string &text, int width);
// The lines of the command list: a title, an empty line, one line per entry.
std::vector<std::string> CommandListLines();
