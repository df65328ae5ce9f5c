#pragma once
// What the shortcut editor and its dialogs are built with. Every pointer is borrowed and
// may be null; an empty function means the program's own behaviour.
#include "ink/InkWordLists.h"
#include "script/ScriptInterfaces.h"

#include <functional>
#include <string>
#include <vector>

class IInternalCommands;
class IShell;
class QWidget;
class TInkRecognizers;

struct TEditorServices {
    IShell *Shell = nullptr;               // help page, program tests, addresses
    IInternalCommands *Internal = nullptr; // tests of "Internal:" commands
    // What a tested script reaches through App (its Shell and Internal default to those
    // above); its messages are message boxes when Messages is null.
    TScriptHostServices Script;
    // The add dialog's ink panel: the program's recognizer collection when null, steered
    // by these word lists (the common words only by default: a shortcut's word is new
    // text and must not be pulled onto an existing command word).
    TInkRecognizers *Recognizers = nullptr;
    TWordLists InkWords;
    // The teaching window: the word lists it reads writings with (those the ink window
    // runs words with), and the built-in words it offers to teach.
    TWordLists CommandWords;
    std::vector<std::string> BuiltInWords;
    // Whether an automatic update check is due when the editor opens (IsUpdateCheckDue
    // of the user's store by default).
    std::function<bool()> UpdateCheckDue;
    // The Check For Updates command (the update dialog over `parent` by default).
    std::function<void(QWidget *parent)> CheckForUpdates;
};
