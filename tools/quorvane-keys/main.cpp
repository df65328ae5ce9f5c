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
#include "base/CommandLine.h"
#include "exec/KeySequence.h"
#include "platform/keyboard/VirtualKeys.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

const TProgramHelp kHelp{"quorvane-keys", "usage: quorvane-keys [--print] [--wait] [--] SEQUENCE...\n",
                         "\nTypes each key sequence, in the language of Text shortcuts (Dear {{}Ann{}},~+(abc)\n"
                         "{LEFT 3}), into the window that has the keyboard focus.\n"
                         "\n"
                         "  --print      send nothing: print each key event instead (US layout), no display\n"
                         "               needed\n"
                         "  --wait       let the display take up each event before the next one is sent\n"
                         "  -h, --help   show this help and end\n"
                         "  --version    show the version and end\n"
                         "  --          the sequences follow, even one that begins with \"-\"\n"
                         "\n"
                         "Exit status: 0 every sequence was sent; 1 a sequence was cut short; 2 a repeat\n"
                         "count is not a number (or a usage error); 3 keys cannot be sent (no X display).\n"};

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
        if (!options) {
            sequences.emplace_back(argv[i]);
            continue;
        }
        switch (ClassifyArg(argv[i])) {
        case TArgKind::Help: return PrintHelp(kHelp);
        case TArgKind::Version: return PrintVersion(kHelp);
        case TArgKind::EndOfOptions: options = false; break;
        case TArgKind::Operand: sequences.emplace_back(argv[i]); break;
        case TArgKind::Option:
            if (std::strcmp(argv[i], "--print") == 0) print = true;
            else if (std::strcmp(argv[i], "--wait") == 0) wait = true;
            else return UnknownOption(kHelp, argv[i]);
            break;
        }
    }
    if (sequences.empty()) return UsageError(kHelp, "no key sequence to send");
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
