#pragma once
// The word lists the ink window steers recognition with:
//  - command dispatch: the words the program can run (the built-in vocabulary, the words
//    of the user's shortcuts and, when unmatched words are offered to the desktop, the
//    installed applications' words; the user's words bound to a command that ends the
//    session or the machine are marked so that only unanimous ink produces them) plus the
//    common words;
//  - text input (Input Panel mode, the shortcut dialog's word): the common words only.
#include "ink/InkWordLists.h"

#include <string>
#include <vector>

class TShortcutList;

// The lists for command dispatch: the built-in vocabulary, the words of `userShortcuts`
// and `applications` (each may be null), with their session-ending words, and the common
// words.
TWordLists CommandDispatchWordLists(const TShortcutList *userShortcuts = nullptr,
                                    const std::vector<std::string> *applications = nullptr);
// The lists for text input: the common words only.
TWordLists TextInputWordLists();
// The built-in words that teaching offers: those that end no session (samples never make
// a session-ending word), each once, in the vocabulary's order.
std::vector<std::string> TeachableBuiltInWords();

// True when a shortcut's alternatives ("a|b|c") include a command that ends the session
// or the machine: a built-in one (Internal:shutdown...) or a program that does, named by
// an alternative (/sbin/reboot, systemctl) or, for a shell or launcher, in the shortcut's
// parameter (sh with -c "systemctl poweroff", pkexec with halt).
bool IsSessionEndingTarget(const std::string &alternatives, const std::string &parameter = "");

// The words that start the installed applications when offered to the desktop, read from
// their desktop entries (not NoDisplay or Hidden): each entry's program name (Exec's
// program without its folder and arguments, past an "env VAR=value" prefix; not a shell
// or launcher such as sh, python3 or flatpak) and its Name when that is a single word.
// Entries whose command line ends the session or the machine (halt, poweroff, reboot,
// shutdown...) are left out. Each word once, in the entries' order.
std::vector<std::string> InstalledApplicationWords();
