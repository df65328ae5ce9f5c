// Feeds arbitrary key sequences to the keystroke language on a keyboard that only
// records (no display is ever touched). The first byte decides after how many events
// the sequences are stopped, as a signal would stop them. Nothing may crash; only a bad
// repeat count may raise; whatever happens, no key is left down at the end.
#include "exec/KeySequence.h"
#include "platform/keyboard/VirtualKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "keys fuzz: %s\n", what);
        std::abort();
    }
}

// Knows which keys are down, as a keyboard does (a second press of a key that is down
// changes nothing); stops the sequences after `StopAfter` events.
class TRecordingKeyboard : public IKeyboard {
public:
    std::map<TVirtualKey, bool> Down;
    std::size_t Events = 0;
    std::size_t StopAfter = 0; // 0: never
    bool PressedAfterStop = false;

    void KeyEvent(TVirtualKey vk, std::uint8_t, std::uint32_t flags) override
    {
        const bool up = (flags & kKeyEventKeyUp) != 0;
        if (!up && KeySequencesStopped()) PressedAfterStop = true;
        Down[vk] = !up;
        if (++Events == StopAfter) StopKeySequences();
    }
    std::optional<TKeyCode> VkKeyScan(char32_t ch) override { return UsVkKeyScan(ch); }
    unsigned MapVirtualKey(TVirtualKey vk) override { return UsScanCode(vk); }
    void ToggleNumLock() override {}
    void PumpKeyMessages() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    TRecordingKeyboard keyboard;
    keyboard.StopAfter = data[0] < 128 ? 0 : static_cast<std::size_t>(data[0] - 127);
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    try {
        SendKeys(text, (data[0] & 1) != 0, keyboard,
                 [](const std::string &message) { Check(!message.empty(), "an empty error text"); });
    } catch (const EConvertError &) {
        // a repeat count that is not a number
    }
    AllowKeySequences();
    Check(!keyboard.PressedAfterStop, "a key went down after the stop");
    for (const auto &[vk, down] : keyboard.Down) Check(!down, "a key is still down");
    return 0;
}
