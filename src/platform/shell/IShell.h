#pragma once
#include <functional>
#include <string>

// The desktop's "open" of a target: a program, a document, a folder or an address.
// Answers a start result (base/StartResults.h): above 32 is success; 2 file not
// found, 3 path not found, 5 access denied, 8 not enough memory, 26 sharing violation,
// 31 no application associated.
class IShell {
public:
    virtual ~IShell() = default;
    virtual int Open(const std::string &target, const std::string &parameters) = 0;
    // The restricted open of a word that named nothing the user set up: only an address
    // (a URL scheme), an existing file or folder, a name of the application-paths table
    // or an application with a desktop entry shown in menus is opened, never a program
    // that is merely on the search path, and never one that ends the session or the
    // machine. Answers as Open; 2 when the word is none of these.
    virtual int OpenWord(const std::string &word) = 0;
    // Open, then waits while the program it started runs: `exitCode` receives its exit
    // status (128 + the signal for a program that a signal ended). What has no program of
    // its own to wait for (an address or document handed to the desktop) counts as ended
    // at once with 0, and so does everything for a shell that cannot wait. `keepWaiting`
    // is asked every few milliseconds; when it answers false the wait ends, the program
    // runs on and `exitCode` is -1. Answers as Open.
    virtual int OpenAndWait(const std::string &target, const std::string &parameters, int &exitCode,
                            const std::function<bool()> &keepWaiting)
    {
        (void)keepWaiting;
        exitCode = 0;
        return Open(target, parameters);
    }
};
