#include "TraceTexts.h"

#include "exec/LaunchThread.h"

std::string CommandFailureTrace(std::string_view recognizedText, bool notFound, std::string_view reason)
{
    std::string text = "Command : ";
    text += recognizedText;
    text += notFound ? " - Not Found" : " - Failed";
    if (!reason.empty()) {
        text += " - ";
        text += reason;
    }
    return text;
}

std::string StartResultReason(std::int32_t code)
{
    std::string message;
    StartResultText(code, message);
    const std::string result = "result " + std::to_string(code);
    return message.empty() ? result : message + " (" + result + ")";
}

std::string CommandOutcomeTrace(const TLaunchThread &t)
{
    if (t.Succeeded) return std::string();
    if (t.ResultCode == kStartNotFound) {
        return CommandFailureTrace(t.RecognizedText, true,
                                   t.DirectlyExecute
                                       ? "no shortcut or built-in word matches it, and the desktop has nothing "
                                         "of that name to open"
                                       : "no shortcut or built-in word matches it (words that match nothing are "
                                         "not offered to the desktop)");
    }
    if (t.ResultCode == kStartActionRan) return CommandFailureTrace(t.RecognizedText, false, "the script failed");
    return CommandFailureTrace(t.RecognizedText, false, StartResultReason(t.ResultCode));
}
