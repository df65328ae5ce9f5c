#pragma once
// The word lists the ink window steers recognition with:
//  - command dispatch: the words the program can run (the built-in vocabulary and the
//    words of the user's shortcuts; those bound to a command that ends the session or the
//    machine are marked so that only unanimous ink produces them) plus the common words;
//  - text input (Input Panel mode, the shortcut dialog's word): the common words only.
#include "ink/InkWordLists.h"

#include <string>

class TProgramProfileList;

// The lists for command dispatch: the built-in vocabulary and the words of
// `userShortcuts` (may be null), with their session-ending words, and the common words.
TWordLists CommandDispatchWordLists(const TProgramProfileList *userShortcuts = nullptr);
// The lists for text input: the common words only.
TWordLists TextInputWordLists();

// True when a shortcut's alternatives ("a|b|c") include a command that ends the session
// or the machine.
bool IsSessionEndingTarget(const std::string &alternatives);
