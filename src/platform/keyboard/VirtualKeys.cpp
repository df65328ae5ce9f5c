/*
 * Models the US keyboard layout for the keystroke language: it finds the virtual key and shift
 * state that type a character, finds the character a key types, gives scan codes and the extended
 * flag for keys, and names keys and key events as text. UsVkKeyScan and UsKeyCharacter share
 * kOemKeys and kShiftedDigits, so a change to either table changes both directions alike.
 * Characters from U+00A0 on are carried as kVkCharacter keys, which UsKeyCharacter and
 * VirtualKeyName unwrap again.
 */
#include "VirtualKeys.h"

#include <cstdio>

namespace {

// The US layout's punctuation keys: unshifted and shifted character.
struct TOemKey {
    TVirtualKey Vk;
    char Plain;
    char Shifted;
};
// Each character appears once across Plain and Shifted, so the first match in the loops below is
// the only one.
constexpr TOemKey kOemKeys[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
};
// Shifted digits 0 to 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

} // namespace

std::optional<TKeyCode> UsVkKeyScan(char32_t ch)
{
    // Letter keys are named by their upper-case letter, so 'q' is 'Q' unshifted and 'Q' is 'Q'
    // with kShiftBit.
    if (ch >= 'a' && ch <= 'z') return TKeyCode{static_cast<TVirtualKey>(ch - 'a' + 'A'), 0};
    if (ch >= 'A' && ch <= 'Z') return TKeyCode{static_cast<TVirtualKey>(ch), kShiftBit};
    if (ch >= '0' && ch <= '9') return TKeyCode{static_cast<TVirtualKey>(ch), 0};
    if (ch == ' ') return TKeyCode{VK_SPACE, 0};
    // A shifted digit's index is its digit: '@' sits at index 2, so it is typed as '2' with shift.
    for (int d = 0; d < 10; ++d)
        if (ch == static_cast<char32_t>(kShiftedDigits[d]))
            return TKeyCode{static_cast<TVirtualKey>('0' + d), kShiftBit};
    for (const TOemKey &k : kOemKeys) {
        if (ch == static_cast<char32_t>(k.Plain)) return TKeyCode{k.Vk, 0};
        if (ch == static_cast<char32_t>(k.Shifted)) return TKeyCode{k.Vk, kShiftBit};
    }
    switch (ch) {
    case '\b': return TKeyCode{VK_BACK, 0};
    case '\t': return TKeyCode{VK_TAB, 0};
    // Both line feed and carriage return press Enter; UsKeyCharacter does not map VK_RETURN back.
    case '\n':
    case '\r': return TKeyCode{VK_RETURN, 0};
    case 0x1B: return TKeyCode{VK_ESCAPE, 0};
    default: break;
    }
    // Everything from U+00A0 on that is a character (not a surrogate, not beyond Unicode).
    if (ch >= 0xA0 && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF))
        return TKeyCode{kVkCharacter | static_cast<TVirtualKey>(ch), 0};
    // By here every printable ASCII character has matched, so this is reached by other control
    // characters, U+007F to U+009F, surrogates and values beyond U+10FFFF.
    return std::nullopt;
}

char32_t UsKeyCharacter(TVirtualKey vk, bool shift)
{
    // Shift is ignored for character keys and for space.
    if (IsCharacterKey(vk)) return CharacterOfKey(vk);
    // Without shift the letter is lower case: 'A' gives 'a', and with shift 'A'.
    if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return shift ? static_cast<char32_t>(kShiftedDigits[vk - '0']) : vk;
    if (vk == VK_SPACE) return ' ';
    for (const TOemKey &k : kOemKeys)
        if (k.Vk == vk) return static_cast<char32_t>(shift ? k.Shifted : k.Plain);
    // 0 for keys that type no character here, Enter, Tab, Backspace and Escape included.
    return 0;
}

// Answers 0 for keys with no code here, character keys included, matching the 0 that
// IKeyboard::MapVirtualKey uses for none.
unsigned UsScanCode(TVirtualKey vk)
{
    static constexpr unsigned char kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
    // Digits 1 to 9 take consecutive codes from 0x02, so '5' gives 0x06; '0' is handled in the
    // switch.
    if (vk >= '1' && vk <= '9') return vk - '1' + 0x02;
    // F1 to F10 take consecutive codes from 0x3B, so VK_F1 + 3 gives 0x3E; F11 to F16 are listed
    // one by one.
    if (vk >= VK_F1 && vk <= VK_F1 + 9) return vk - VK_F1 + 0x3B;
    switch (vk) {
    case '0': return 0x0B;
    case VK_CANCEL: return 0x46;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_CLEAR: return 0x4C;
    case VK_RETURN: return 0x1C;
    case VK_SHIFT: return 0x2A;
    case VK_CONTROL: return 0x1D;
    case VK_MENU: return 0x38;
    case VK_PAUSE: return 0x45;
    case VK_CAPITAL: return 0x3A;
    case VK_ESCAPE: return 0x01;
    case VK_SPACE: return 0x39;
    case VK_PRIOR: return 0x49;
    case VK_NEXT: return 0x51;
    case VK_END: return 0x4F;
    case VK_HOME: return 0x47;
    case VK_LEFT: return 0x4B;
    case VK_UP: return 0x48;
    case VK_RIGHT: return 0x4D;
    case VK_DOWN: return 0x50;
    case VK_SNAPSHOT: return 0x54;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_F1 + 10: return 0x57; // F11
    case VK_F1 + 11: return 0x58; // F12
    case VK_F1 + 12: return 0x64; // F13
    case VK_F1 + 13: return 0x65;
    case VK_F1 + 14: return 0x66;
    case VK_F1 + 15: return 0x67; // F16
    case VK_NUMLOCK: return 0x45;
    case VK_SCROLL: return 0x46;
    case VK_OEM_1: return 0x27;
    case VK_OEM_PLUS: return 0x0D;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_OEM_3: return 0x29;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_6: return 0x1B;
    case VK_OEM_7: return 0x28;
    default: return 0;
    }
}

// Only the range from VK_PRIOR to VK_DOWN, plus Insert and Delete, counts as extended.
bool IsExtendedKey(TVirtualKey vk) { return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE; }

std::string VirtualKeyName(TVirtualKey vk)
{
    char buf[16];
    if (IsCharacterKey(vk)) {
        // At least four hex digits: é gives "U+00E9"; the 16-byte buffer holds the longest,
        // "U+10FFFF".
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(CharacterOfKey(vk)));
        return buf;
    }
    // Letters and digits are their own ASCII codes, so 'Q' becomes "VK_Q".
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string("VK_") + static_cast<char>(vk);
    // Numbered from F1, so VK_F1 + 11 gives "VK_F12".
    if (vk >= VK_F1 && vk <= VK_F24) return "VK_F" + std::to_string(vk - VK_F1 + 1);
    switch (vk) {
    case VK_CANCEL: return "VK_CANCEL";
    case VK_BACK: return "VK_BACK";
    case VK_TAB: return "VK_TAB";
    case VK_CLEAR: return "VK_CLEAR";
    case VK_RETURN: return "VK_RETURN";
    case VK_SHIFT: return "VK_SHIFT";
    case VK_CONTROL: return "VK_CONTROL";
    case VK_MENU: return "VK_MENU";
    case VK_PAUSE: return "VK_PAUSE";
    case VK_CAPITAL: return "VK_CAPITAL";
    case VK_ESCAPE: return "VK_ESCAPE";
    case VK_SPACE: return "VK_SPACE";
    case VK_PRIOR: return "VK_PRIOR";
    case VK_NEXT: return "VK_NEXT";
    case VK_END: return "VK_END";
    case VK_HOME: return "VK_HOME";
    case VK_LEFT: return "VK_LEFT";
    case VK_UP: return "VK_UP";
    case VK_RIGHT: return "VK_RIGHT";
    case VK_DOWN: return "VK_DOWN";
    case VK_PRINT: return "VK_PRINT";
    case VK_SNAPSHOT: return "VK_SNAPSHOT";
    case VK_INSERT: return "VK_INSERT";
    case VK_DELETE: return "VK_DELETE";
    case VK_HELP: return "VK_HELP";
    case VK_NUMLOCK: return "VK_NUMLOCK";
    case VK_SCROLL: return "VK_SCROLL";
    case VK_OEM_1: return "VK_OEM_1";
    case VK_OEM_PLUS: return "VK_OEM_PLUS";
    case VK_OEM_COMMA: return "VK_OEM_COMMA";
    case VK_OEM_MINUS: return "VK_OEM_MINUS";
    case VK_OEM_PERIOD: return "VK_OEM_PERIOD";
    case VK_OEM_2: return "VK_OEM_2";
    case VK_OEM_3: return "VK_OEM_3";
    case VK_OEM_4: return "VK_OEM_4";
    case VK_OEM_5: return "VK_OEM_5";
    case VK_OEM_6: return "VK_OEM_6";
    case VK_OEM_7: return "VK_OEM_7";
    default: break;
    }
    // Any other key prints as its code in hexadecimal with at least two digits.
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(vk));
    return buf;
}

std::string FormatKeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags)
{
    char tail[48];
    std::snprintf(tail, sizeof tail, " scan=0x%02x flags=%u", static_cast<unsigned>(scan),
                  static_cast<unsigned>(flags));
    // Only the kKeyEventKeyUp bit picks the word; scan prints in lower-case hex and flags in
    // decimal, so FormatKeyEvent(VK_RETURN, 0x1c, 2) gives "up VK_RETURN scan=0x1c flags=2".
    return std::string((flags & kKeyEventKeyUp) ? "up " : "down ") + VirtualKeyName(vk) + tail;
}
