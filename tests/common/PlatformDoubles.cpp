#include "common/PlatformDoubles.h"

#include "base/FailureReason.h"
#include "platform/keyboard/VirtualKeys.h"

#include <stdexcept>

int TShellDouble::Open(const std::string &target, const std::string &parameters)
{
    std::lock_guard<std::mutex> lock(M);
    Calls.emplace_back(target, parameters);
    const auto it = Answers.find(target);
    return it == Answers.end() ? Answer : it->second;
}

int TShellDouble::OpenAndWait(const std::string &target, const std::string &parameters, int &exitCode,
                              const std::function<bool()> &)
{
    {
        std::lock_guard<std::mutex> lock(M);
        Waited.push_back(target);
    }
    exitCode = ExitCode;
    return Open(target, parameters);
}

int TShellDouble::OpenWord(const std::string &word)
{
    std::lock_guard<std::mutex> lock(M);
    Words.push_back(word);
    const auto reason = WordReasons.find(word);
    if (reason != WordReasons.end()) NoteFailureReason(reason->second);
    const auto it = Answers.find(word);
    return it == Answers.end() ? Answer : it->second;
}

std::vector<std::string> TShellDouble::Targets()
{
    std::lock_guard<std::mutex> lock(M);
    std::vector<std::string> out;
    for (const auto &call : Calls) out.push_back(call.first);
    return out;
}

bool TDesktopWindowsDouble::Activate(unsigned long window)
{
    Activated.push_back(window);
    for (const TDesktopWindow &w : Windows)
        if (w.Id == window) return true;
    return false;
}

std::string TKnownFoldersDouble::Locate(TKnownFolder folder)
{
    Asked.push_back(folder);
    return Answer;
}

bool TSettingsToolsDouble::Start(TSettingsTool tool)
{
    Started.push_back(tool);
    return Answer;
}

bool TTrashBinDouble::Empty()
{
    ++Emptied;
    return Answer;
}

bool TSessionEndDouble::End(TSessionEnd what)
{
    if (Fail) throw std::runtime_error("bus gone");
    Ended.push_back(what);
    return Answer;
}

void TKeyboardDouble::KeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags)
{
    std::string name = VirtualKeyName(vk);
    if (name.rfind("VK_", 0) == 0) name = name.substr(3);
    char tail[32];
    std::snprintf(tail, sizeof tail, ".%02x.%u", static_cast<unsigned>(scan), static_cast<unsigned>(flags));
    Events.push_back(((flags & kKeyEventKeyUp) ? "-" : "+") + name + tail);
}

std::optional<TKeyCode> TKeyboardDouble::VkKeyScan(char32_t ch) { return UsVkKeyScan(ch); }

unsigned TKeyboardDouble::MapVirtualKey(TVirtualKey vk) { return UsScanCode(vk); }

std::string TKeyboardDouble::Joined() const
{
    std::string s;
    for (const auto &e : Events) s += (s.empty() ? "" : " ") + e;
    return s;
}
