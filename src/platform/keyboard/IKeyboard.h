#pragma once
// The keyboard that the keystroke sequence language types on. The language speaks
// Windows virtual-key codes; an implementation turns them into real key events.
#include <cstdint>
#include <optional>

// A virtual key: 0x01 to 0xFF are the Windows virtual-key codes. A value with
// kVkCharacter set stands for the Unicode character in its low 21 bits; it is used for
// characters that no key of the reference (US) layout makes, such as é or €.
using TVirtualKey = std::uint32_t;
constexpr TVirtualKey kVkCharacter = 0x01000000;
constexpr bool IsCharacterKey(TVirtualKey vk) { return (vk & kVkCharacter) != 0; }
constexpr char32_t CharacterOfKey(TVirtualKey vk) { return static_cast<char32_t>(vk & 0x1FFFFF); }

// Shift-state bits of a key code.
constexpr std::uint8_t kShiftBit = 1;
constexpr std::uint8_t kControlBit = 2;
constexpr std::uint8_t kAltBit = 4;

// What VkKeyScan answers for a character: the key and the shift state that make it.
struct TKeyCode {
    TVirtualKey Vk = 0;
    std::uint8_t Shift = 0;
};

// Flags of a key event.
constexpr std::uint32_t kKeyEventExtendedKey = 1;
constexpr std::uint32_t kKeyEventKeyUp = 2;

class IKeyboard {
public:
    virtual ~IKeyboard() = default;
    // One key-down (flags without kKeyEventKeyUp) or key-up event.
    virtual void KeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags) = 0;
    // The key code that types `ch`; nothing when no key does.
    virtual std::optional<TKeyCode> VkKeyScan(char32_t ch) = 0;
    // The scan code of a virtual key (0 when it has none).
    virtual unsigned MapVirtualKey(TVirtualKey vk) = 0;
    // Switches the Num Lock state to the other one; sends no key event.
    virtual void ToggleNumLock() = 0;
    // Waits until the events sent so far have been taken up ("wait" mode).
    virtual void PumpKeyMessages() = 0;
};
