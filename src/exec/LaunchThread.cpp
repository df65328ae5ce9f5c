#include "LaunchThread.h"

#include "IInternalCommands.h"
#include "base/FailureReason.h"
#include "base/StrUtil.h"
#include "platform/shell/IShell.h"
#include "store/Shortcut.h"

#include <QMetaObject>

#include <exception>
#include <stdexcept>

namespace {
// The text without its blanks (character 32 only; other white space stays).
std::string WithoutBlanks(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}
} // namespace

TLaunchThread::TLaunchThread(const std::string &recognizedText, std::vector<TProfileSnapshot> lists,
                             const TLaunchServices &services)
    : CommandText(UpperAscii(Trim(recognizedText))),
      RecognizedText(recognizedText),
      FWord(Trim(recognizedText)),
      FLists(std::move(lists)),
      FServices(services)
{
    // `this` lives on the creating (main) thread, so the queued call runs there once the
    // worker has left run().
    connect(this, &QThread::finished, this, &TLaunchThread::Finished, Qt::QueuedConnection);
}

TLaunchThread::~TLaunchThread() { wait(); }

void TLaunchThread::run() { Execute(); }

void TLaunchThread::Finished()
{
    wait(); // run() has returned; let the thread wind down completely
    if (OnTerminate) OnTerminate(*this);
    deleteLater();
}

void TLaunchThread::Execute()
{
    TakeFailureReason(); // nothing noted before this word counts
    FailureReason.clear();
    try {
        ResultCode = kStartNotFound;
        MatchAndRun();
        if (ResultCode == kStartNotFound) {
            const std::string remembered = CommandText, rememberedWord = FWord;
            CommandText = WithoutBlanks(CommandText);
            FWord = WithoutBlanks(FWord);
            MatchAndRun();
            if (!Succeeded) {
                CommandText = remembered;
                FWord = rememberedWord;
            }
        }
        if (ResultCode == kStartNotFound && DirectlyExecute) {
            // The word goes out as written: an address, a path or a file name keeps its
            // letter case; and only what the desktop would open for a bare word is opened.
            TakeFailureReason();
            const std::int32_t opened = FServices.Shell ? FServices.Shell->OpenWord(FWord) : kStartNoAssociation;
            ResultCode = opened;
            Succeeded = StartSucceeded(ResultCode);
            if ((opened >= kStartNothingDone && opened < kStartDllNotFound) || opened == kStartNotFound) {
                // Reported as not found; the reason says more when there is more to say
                // (a program that is refused, nothing installed to open a file).
                ResultCode = kStartNotFound;
                Succeeded = false;
                std::string noted = TakeFailureReason();
                const bool plainMiss = opened == kStartFileNotFound || opened == kStartPathNotFound ||
                                       opened == kStartNotFound || opened == kStartNothingDone;
                if (!noted.empty() || !plainMiss) {
                    NoteFailureReason(noted);
                    AddReason(FWord, opened);
                }
            } else if (!Succeeded) {
                AddReason(CommandText, ResultCode);
            }
        } else if (ResultCode == kStartNotFound) {
            Succeeded = false; // nothing ran, whatever a pass of bars and blanks said
        }
        if (ResultCode == kStartNotFound && FailureReason.empty()) {
            // Built piece by piece: GCC 12 warns (-Wrestrict, falsely) on "..." + string&&.
            std::string reason(1, '"');
            reason += Trim(RecognizedText);
            reason += "\" is no shortcut or built-in word";
            reason += DirectlyExecute ? ", and no program, file, folder or address of that name was found"
                                      : "; words that match nothing are not offered to the desktop "
                                        "(DirectlyExecute is off)";
            FailureReason = std::move(reason);
        }
    } catch (const std::exception &e) {
        // A word that was found but whose action raised (a bad repeat count in a key
        // sequence, say) failed; it must not be reported as not found.
        ResultCode = kStartFailed;
        Succeeded = false;
        if (FailureReason.empty()) FailureReason = e.what();
    }
    if (Succeeded) FailureReason.clear();
}

void TLaunchThread::AddReason(const std::string &target, std::int32_t code)
{
    std::string reason = TakeFailureReason();
    if (reason.empty()) {
        StartResultText(code, reason);
        if (reason.empty()) reason = "error " + std::to_string(code);
    }
    reason = Trim(target) + ": " + reason;
    if (!FailureReason.empty()) FailureReason += '\n';
    FailureReason += reason;
}

void TLaunchThread::MatchAndRun()
{
    // First the shortcuts for the application in front, then those for every
    // application; in each, the lists in order and the first match.
    for (const bool forFront : {true, false}) {
        if (forFront && FrontApplication.empty()) continue;
        for (const auto &list : FLists) {
            if (!list) continue;
            for (int i = 0; i < list->Count(); ++i) {
                const TShortcut &p = *list->Items(i);
                if (p.ProgramType == TProgramType::ptUnknown) continue;
                if (p.Applications.empty() == forFront) continue;
                if (forFront && !ApplicationMatches(p.Applications, FrontApplication)) continue;
                if (UpperAscii(Trim(p.HeaderName)) != CommandText) continue;
                switch (p.ProgramType) {
                case TProgramType::ptProcess: RunProcess(p); break;
                case TProgramType::ptText: RunText(p); break;
                case TProgramType::ptScript: RunScript(p); break;
                case TProgramType::ptUnknown: break;
                }
                return;
            }
        }
    }
}

void TLaunchThread::RunProcess(const TShortcut &p)
{
    if (p.ProgramName.find('|') != std::string::npos) {
        for (const std::string &piece : SplitByChar(p.ProgramName, '|')) {
            if (Trim(piece).empty()) continue;
            TakeFailureReason();
            if (StartsWithTextAscii(piece, "Internal:")) ResultCode = RunInternal(piece);
            else ResultCode = ShellOpen(piece, p.Parameter);
            Succeeded = StartSucceeded(ResultCode);
            if (Succeeded) break;
            AddReason(piece, ResultCode);
        }
        Succeeded = StartSucceeded(ResultCode);
        return;
    }
    const std::string target = Trim(p.ProgramName);
    TakeFailureReason();
    if (!StartsWithTextAscii(target, "Internal:")) ResultCode = ShellOpen(target, p.Parameter);
    else ResultCode = RunInternal(target);
    Succeeded = StartSucceeded(ResultCode);
    if (!Succeeded) AddReason(target.empty() ? p.HeaderName : target, ResultCode);
}

std::int32_t TLaunchThread::RunInternal(const std::string &target)
{
    if (IsAppOperation(target)) {
        if (!InkWindow) { // no window to carry out the operation
            NoteFailureReason("no ink window is running to carry out " + Trim(target));
            return kStartFailed;
        }
        AppOperation = Trim(target);
        OnMainThread([this] { InkWindow->RunAppOperation(AppOperation); });
        return kStartActionRan;
    }
    return FServices.Internal ? FServices.Internal->ExecuteInternalCommand(target) : kStartNothingDone;
}

std::int32_t TLaunchThread::ShellOpen(const std::string &target, const std::string &parameter)
{
    if (!FServices.Shell) return kStartNoAssociation;
    return FServices.Shell->Open(target, parameter);
}

void TLaunchThread::RunText(const TShortcut &p)
{
    if (!FServices.Keys) throw std::runtime_error("no keystroke sender");
    if (InkWindow && InkWindow->IsForegroundWindow()) InkWindow->ActivateNextWindow();
    for (size_t i = 0; i < p.Script.size(); ++i) {
        FServices.Keys->SendKeys(p.Script[i], false);
        if (i + 1 < p.Script.size()) FServices.Keys->SendKeys("{ENTER}", false);
    }
    ResultCode = kStartActionRan;
    Succeeded = true;
}

void TLaunchThread::RunScript(const TShortcut &p)
{
    if (InkWindow && InkWindow->IsForegroundWindow()) InkWindow->ActivateNextWindow();
    ResultCode = kStartActionRan;
    bool ok = false;
    std::string reason;
    if (FServices.Scripts) {
        try {
            OnMainThread([&] {
                TakeFailureReason();
                ok = FServices.Scripts->RunScript(p);
                reason = TakeFailureReason(); // noted on the main thread, where the script ran
            });
        } catch (const std::exception &e) {
            ok = false; // errors raised while the script runs are a failed script
            if (reason.empty()) reason = e.what();
        }
    } else {
        reason = "scripts cannot run here";
    }
    Succeeded = ok;
    if (!ok) FailureReason = reason.empty() ? "the script reported an error" : reason;
}

void TLaunchThread::OnMainThread(const std::function<void()> &fn)
{
    std::exception_ptr error;
    auto call = [&] {
        try {
            fn();
        } catch (...) {
            error = std::current_exception();
        }
    };
    if (QThread::currentThread() == thread()) call();
    else QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
}

std::string LaunchFailureReason(const TLaunchThread &t) { return t.Succeeded ? std::string() : t.FailureReason; }

std::string CommandResultText(const TLaunchThread &t)
{
    if (t.Succeeded) return "Command : " + t.CommandText + " - Ok";
    if (t.ResultCode == kStartNotFound) return "Command : " + t.RecognizedText + " - Not Found";
    return "Command : " + t.RecognizedText + " - Failed";
}
