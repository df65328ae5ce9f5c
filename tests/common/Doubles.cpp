#include "common/Doubles.h"

#include "base/FailureReason.h"
#include "store/Shortcut.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace {
bool onMainThread()
{
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

int TInternalCommandsDouble::ExecuteInternalCommand(const std::string &name)
{
    std::lock_guard<std::mutex> lock(M);
    Names.push_back(name);
    if (!StartSucceeded(Answer) && !Reason.empty()) NoteFailureReason(Reason);
    return Answer;
}

bool TKeySenderDouble::SendKeys(const std::string &text, bool wait)
{
    if (wait) throw std::logic_error("keys are sent without waiting here");
    if (!ThrowOn.empty() && text.find(ThrowOn) != std::string::npos) throw std::runtime_error("bad repeat count");
    std::lock_guard<std::mutex> lock(M);
    Sent.push_back(text);
    return true;
}

bool TScriptRunnerDouble::RunScript(const TShortcut &profile)
{
    RanOnMainThread = onMainThread();
    FirstLines.push_back(profile.Script.empty() ? "" : profile.Script.front());
    if (!Answer && !Reason.empty()) NoteFailureReason(Reason);
    return Answer;
}

void TInkWindowDouble::RunAppOperation(const std::string &operation)
{
    RanOnMainThread = onMainThread();
    Operations.push_back(operation);
}
