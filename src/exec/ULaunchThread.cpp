#include "ULaunchThread.h"

#include "InternalCommands.h"
#include "platform/IShell.h"
#include "store/StrUtil.h"
#include "store/UCmdProfiles.h"

#include <QMetaObject>

#include <exception>
#include <stdexcept>

bool StartResultText(std::int32_t code, std::string &message)
{
    switch (code) {
    case 2: message = "file not found"; break;
    case 3: message = "path not found"; break;
    case 5: message = "access denied"; break;
    case 8: message = "not enough memory"; break;
    case 9: message = "failed Execution"; break;
    case 26: message = "sharing violation"; break;
    case 27: message = "filename association incomplete or invalid"; break;
    case 28: message = "DDE request timed out"; break;
    case 29: message = "DDE transaction failed"; break;
    case 30: message = "DDE busy"; break;
    case 31: message = "no application associated with the given filename extension"; break;
    case 32: message = "dynamic-link library not found"; break;
    default: break;
    }
    return static_cast<std::uint32_t>(code) > 32u;
}

namespace {
bool succeededFrom(std::int32_t code)
{
    std::string ignored;
    return StartResultText(code, ignored);
}
} // namespace

TLaunchThread::TLaunchThread(const std::string &recognizedText, std::vector<TProfileSnapshot> lists,
                             const TLaunchServices &services)
    : CommandText(UpperAscii(Trim(recognizedText))),
      RecognizedText(recognizedText),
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
    try {
        ResultCode = kResultNotFound;
        MatchAndRun();
        if (ResultCode == kResultNotFound) {
            const std::string remembered = CommandText;
            std::string noBlanks;
            for (char c : CommandText)
                if (c != ' ') noBlanks += c;
            CommandText = noBlanks;
            MatchAndRun();
            if (!Succeeded) CommandText = remembered;
        }
        if (ResultCode == kResultNotFound && DirectlyExecute) {
            ResultCode = ShellOpen(CommandText, std::string());
            Succeeded = succeededFrom(ResultCode);
            if ((ResultCode >= 0 && ResultCode < 32) || ResultCode == kResultNotFound) {
                ResultCode = kResultNotFound;
                Succeeded = false;
            }
        } else if (ResultCode == kResultNotFound) {
            Succeeded = false; // nothing ran, whatever a pass of bars and blanks said
        }
    } catch (const std::exception &) {
        // A word that was found but whose action raised (a bad repeat count in a key
        // sequence, say) failed; it must not be reported as not found.
        ResultCode = 9;
        Succeeded = false;
    }
}

void TLaunchThread::MatchAndRun()
{
    for (const auto &list : FLists) {
        if (!list) continue;
        for (int i = 0; i < list->Count(); ++i) {
            const TProgramProfile &p = *list->Items(i);
            if (p.ProgramType == TProgramType::ptUnknown) continue;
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

void TLaunchThread::RunProcess(const TProgramProfile &p)
{
    if (p.ProgramName.find('|') != std::string::npos) {
        for (const std::string &piece : SplitByChar(p.ProgramName, '|')) {
            if (Trim(piece).empty()) continue;
            if (StartsWithTextAscii(piece, "Internal:")) ResultCode = RunInternal(piece);
            else ResultCode = ShellOpen(piece, p.Parameter);
            Succeeded = succeededFrom(ResultCode);
            if (Succeeded) break;
        }
        Succeeded = succeededFrom(ResultCode);
        return;
    }
    const std::string target = Trim(p.ProgramName);
    if (!StartsWithTextAscii(target, "Internal:")) ResultCode = ShellOpen(target, p.Parameter);
    else ResultCode = RunInternal(target);
    Succeeded = succeededFrom(ResultCode);
}

std::int32_t TLaunchThread::RunInternal(const std::string &target)
{
    if (IsAppOperation(target)) {
        if (!MainForm) return 9; // no window to carry out the operation
        AppOperation = Trim(target);
        OnMainThread([this] { MainForm->RunAppOperation(AppOperation); });
        return kResultActionRan;
    }
    return FServices.Internal ? FServices.Internal->ExecuteInternalCommand(target) : 0;
}

std::int32_t TLaunchThread::ShellOpen(const std::string &target, const std::string &parameter)
{
    if (!FServices.Shell) return 31;
    return FServices.Shell->Open(target, parameter);
}

void TLaunchThread::RunText(const TProgramProfile &p)
{
    if (!FServices.Keys) throw std::runtime_error("no keystroke sender");
    if (MainForm && MainForm->IsForegroundWindow()) MainForm->ActivateNextWindow();
    for (size_t i = 0; i < p.Script.size(); ++i) {
        FServices.Keys->SendKeys(p.Script[i], false);
        if (i + 1 < p.Script.size()) FServices.Keys->SendKeys("{ENTER}", false);
    }
    ResultCode = kResultActionRan;
    Succeeded = true;
}

void TLaunchThread::RunScript(const TProgramProfile &p)
{
    if (MainForm && MainForm->IsForegroundWindow()) MainForm->ActivateNextWindow();
    ResultCode = kResultActionRan;
    bool ok = false;
    if (FServices.Scripts) {
        try {
            OnMainThread([&] { ok = FServices.Scripts->RunScript(p); });
        } catch (const std::exception &) {
            ok = false; // errors raised while the script runs are a failed script
        }
    }
    Succeeded = ok;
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

std::string CommandResultText(const TLaunchThread &t)
{
    if (t.Succeeded) return "Command : " + t.CommandText + " - Ok";
    if (t.ResultCode == kResultNotFound) return "Command : " + t.RecognizedText + " - Not Found";
    return "Command : " + t.RecognizedText + " - Failed";
}
