// quorvane-keys [--print] [--wait] SEQUENCE...
//
// Sends each key sequence, in the language of Text shortcuts, to the window that has the
// keyboard focus. With --print nothing is sent: each key event is printed as a line
// ("down VK_SHIFT scan=0x2a flags=0", "up VK_LEFT scan=0x4b flags=3",
// "toggle VK_NUMLOCK"), on the US layout that sequences refer to, so a sequence can be
// checked before it goes into a shortcut; no display is needed. With --wait each event
// is taken up by the display before the next one is sent. Error texts of a sequence
// ("Invalid Key Name", ...) go to standard error.
//
// Exit status: 0 when every sequence was sent to its end; otherwise the status of the
// first that was not: 1 when it was cut short (a "{" without "}", an empty sequence),
// 2 when a repeat count is not a number, 3 when keys cannot be sent (no X display).
// SIGTERM, SIGINT and SIGHUP stop the typing: every key pressed is let go, then the
// program ends by the signal.
#include "app/EndSignals.h"
#include "app/X11KeySender.h"
#include "exec/sndkey32.h"
#include "platform/keyboard/VirtualKeys.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quorvane-keys [--print] [--wait] SEQUENCE...\n");
    return 64;
}

void PrintKeyError(const std::string &message) { std::fprintf(stderr, "quorvane-keys: %s\n", message.c_str()); }

// A keyboard that prints the events instead of sending them.
class TPrintKeyboard : public IKeyboard {
public:
    void KeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags) override
    {
        std::printf("%s\n", FormatKeyEvent(vk, scan, flags).c_str());
    }
    std::optional<TKeyCode> VkKeyScan(char32_t ch) override { return UsVkKeyScan(ch); }
    unsigned MapVirtualKey(TVirtualKey vk) override { return UsScanCode(vk); }
    void ToggleNumLock() override { std::printf("toggle VK_NUMLOCK\n"); }
    void PumpKeyMessages() override {}
};

} // namespace

int main(int argc, char **argv)
{
    bool print = false, wait = false;
    std::vector<std::string> sequences;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--print") == 0) print = true;
        else if (options && std::strcmp(argv[i], "--wait") == 0) wait = true;
        else if (options && std::strcmp(argv[i], "--") == 0) options = false;
        else if (options && argv[i][0] == '-' && argv[i][1] == '-') return usage();
        else sequences.emplace_back(argv[i]);
    }
    if (sequences.empty()) return usage();
    SetKeyErrorHandler(PrintKeyError);
    CatchEndSignals();

    TPrintKeyboard printer;
    TX11KeySender sender;
    int result = 0;
    for (const std::string &sequence : sequences) {
        int status = 0;
        try {
            const bool ok = print ? SendKeys(sequence, wait, printer) : sender.SendKeys(sequence, wait);
            status = ok ? 0 : 1;
        } catch (const EConvertError &e) {
            std::fprintf(stderr, "quorvane-keys: %s\n", e.what());
            status = 2;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "quorvane-keys: %s\n", e.what());
            status = 3;
        }
        std::fflush(stdout);
        if (const int signal = EndSignalReceived()) EndAsSignalled(signal);
        if (status != 0 && result == 0) result = status;
    }
    return result;
}
