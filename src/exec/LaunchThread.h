#pragma once
// One recognized word carried out away from the main thread.
#include "LaunchServices.h"
#include "base/StartResults.h"

#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TShortcutList;
class TShortcut;

using TProfileSnapshot = std::shared_ptr<const TShortcutList>;

class TLaunchThread : public QThread {
    Q_OBJECT
public:
    // Created on the main thread, not yet started. `lists` are searched in order in each
    // pass; they are unchanging snapshots that the thread shares, so a list the main
    // thread reloads meanwhile never changes under it.
    TLaunchThread(const std::string &recognizedText, std::vector<TProfileSnapshot> lists,
                  const TLaunchServices &services);
    ~TLaunchThread() override;

    // Runs on the main thread after Execute has returned; the thread object is freed
    // after it returns.
    std::function<void(TLaunchThread &)> OnTerminate;

    // The matching and running of the word; `run` calls it on the worker thread.
    void Execute();

    // The recognized text trimmed and upper-cased: what is matched with header names and
    // shown in the status line on success.
    std::string CommandText;
    // The recognized text exactly as delivered.
    std::string RecognizedText;
    bool Succeeded = false;
    TStartResult ResultCode = kStartNothingDone;
    std::string AppOperation;
    IInkWindow *InkWindow = nullptr; // set by the creator before Start; may be null
    // The names the application in front goes by (WM_CLASS class and instance, or an app
    // id); empty when not known. Its own shortcuts are looked up before those for every
    // application; shortcuts for other applications are passed over.
    std::vector<std::string> FrontApplication;
    // Offer a word that matched nothing to the desktop (IShell::OpenWord, with the word
    // trimmed but in its own letter case); on by default.
    bool DirectlyExecute = true;
    // Why the word failed, in words for the user, one reason a line (each alternative
    // tried, a script error's three lines); empty after a success. See
    // LaunchFailureReason.
    std::string FailureReason;

protected:
    void run() override;

private:
    void MatchAndRun();
    void RunProcess(const TShortcut &p);
    void RunText(const TShortcut &p);
    void RunScript(const TShortcut &p);
    std::int32_t RunInternal(const std::string &target);
    std::int32_t ShellOpen(const std::string &target, const std::string &parameter);
    // Adds the reason a step on `target` failed with `code`: the one noted where the
    // failure was found, else the start result's text.
    void AddReason(const std::string &target, std::int32_t code);
    // Runs `fn` on the main thread and waits for it; exceptions come back to the caller.
    void OnMainThread(const std::function<void()> &fn);
    void Finished();

    // The word as written, trimmed (and without blanks while CommandText is): what a
    // word that matched nothing is opened as.
    std::string FWord;
    std::vector<TProfileSnapshot> FLists;
    TLaunchServices FServices;
};

// The status line text for an ended thread: "Command : WORD - Ok" with the normalized
// word on success; otherwise the word as recognized with " - Not Found" (nothing
// matched) or " - Failed".
std::string CommandResultText(const TLaunchThread &t);
// Why an ended thread's word did not succeed, for the places users look (the status
// line's tooltip, quorvane-run's standard error, the trace): lines of text, empty after
// a success.
std::string LaunchFailureReason(const TLaunchThread &t);
