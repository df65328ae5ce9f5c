#include "KeySequence.h"

#include "base/StrUtil.h"
#include "platform/keyboard/VirtualKeys.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

std::atomic<void (*)(const std::string &)> gKeyErrorHandler{nullptr};
std::atomic<bool> gKeysStopped{false};
static_assert(std::atomic<bool>::is_always_lock_free, "StopKeySequences must be safe in a signal handler");

// Ends the parsing of a sequence that StopKeySequences stopped.
struct TSequenceStopped {};

struct TKeyName {
    const char *Name;
    TVirtualKey Vk;
};

// Sorted by name in ascending byte order.
constexpr TKeyName keyNameTable[] = {
    {"BACKSPACE", VK_BACK},
    {"BKSP", VK_BACK},
    {"BREAK", VK_CANCEL},
    {"BS", VK_BACK},
    {"CAPSLOCK", VK_CAPITAL},
    {"CLEAR", VK_CLEAR},
    {"DEL", VK_DELETE},
    {"DELETE", VK_DELETE},
    {"DOWN", VK_DOWN},
    {"END", VK_END},
    {"ENTER", VK_RETURN},
    {"ESC", VK_ESCAPE},
    {"ESCAPE", VK_ESCAPE},
    {"F1", 0x70},
    {"F10", 0x79},
    {"F11", 0x7A},
    {"F12", 0x7B},
    {"F13", 0x7C},
    {"F14", 0x7D},
    {"F15", 0x7E},
    {"F16", 0x7F},
    {"F2", 0x71},
    {"F3", 0x72},
    {"F4", 0x73},
    {"F5", 0x74},
    {"F6", 0x75},
    {"F7", 0x76},
    {"F8", 0x77},
    {"F9", 0x78},
    {"HELP", VK_HELP},
    {"HOME", VK_HOME},
    {"INS", VK_INSERT},
    {"LEFT", VK_LEFT},
    {"NUMLOCK", VK_NUMLOCK},
    {"PGDN", VK_NEXT},
    {"PGUP", VK_PRIOR},
    {"PRTSC", VK_PRINT},
    {"RIGHT", VK_RIGHT},
    {"SCROLLLOCK", VK_SCROLL},
    {"TAB", VK_TAB},
    {"UP", VK_UP},
};
static_assert(std::size(keyNameTable) == 41);

bool LookUpKeyName(const std::string &name, TVirtualKey &vk)
{
    const auto it = std::lower_bound(
        std::begin(keyNameTable), std::end(keyNameTable), name,
        [](const TKeyName &row, const std::string &n) { return std::strcmp(row.Name, n.c_str()) < 0; });
    if (it == std::end(keyNameTable) || name != it->Name) return false;
    vk = it->Vk;
    return true;
}

// Bytes that are not well-formed UTF-8 become values outside Unicode, which no key types.
constexpr char32_t kBadByte = 0x110000;

std::u32string DecodeUtf8(const std::string &s)
{
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        // Reject overlong forms, surrogates and values beyond Unicode.
        if (ok && ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        if (!ok) {
            out += kBadByte + b;
            ++i;
        } else {
            out += cp;
            i += 1 + extra;
        }
    }
    return out;
}

std::string AsciiText(const std::u32string &s)
{
    std::string out;
    for (char32_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A repeat count: blanks, an optional sign, then decimal digits or hexadecimal digits
// after "$", "x" or "0x". Values that fit 32 bits are taken modulo 65536.
std::uint16_t ParseCount(const std::u32string &text)
{
    const std::string s = AsciiText(text);
    auto fail = [&]() -> std::uint16_t { throw EConvertError("'" + s + "' is not a valid integer value"); };
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return fail();
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return fail();
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) return fail();
    }
    if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return fail();
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    return static_cast<std::uint16_t>(negative ? 0u - v : v);
}

char32_t UpperAsciiChar(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

class TSequence {
public:
    TSequence(IKeyboard &keyboard, bool wait, const TKeyErrorReport &report)
        : FKeyboard(keyboard),
          FWait(wait),
          FReport(report)
    {}

    bool Run(const std::u32string &text)
    {
        try {
            const bool result = Parse(text);
            ReleaseHeld(true);
            ReleaseAll();
            return result;
        } catch (const TSequenceStopped &) {
            ReleaseHeld(true);
            ReleaseAll();
            return false;
        } catch (...) {
            try {
                ReleaseHeld(true);
                ReleaseAll();
            } catch (...) {
                // the keyboard's own failure; the first error is the one to report
            }
            throw;
        }
    }

private:
    bool Parse(const std::u32string &t)
    {
        size_t pos = 0;
        const size_t n = t.size();
        while (pos < n) {
            const char32_t c = t[pos];
            switch (c) {
            case '+':
                HoldModifier(VK_SHIFT, FHeldShift);
                ++pos;
                break;
            case '^':
                HoldModifier(VK_CONTROL, FHeldControl);
                ++pos;
                break;
            case '%':
                HoldModifier(VK_MENU, FHeldAlt);
                ++pos;
                break;
            case '(':
                FGroup = true;
                ++pos;
                break;
            case ')':
                FGroup = false;
                ReleaseHeld(false);
                ++pos;
                break;
            case '~':
                SendVk(VK_RETURN, 1, true);
                ReleaseHeld(false);
                ++pos;
                break;
            case '{':
                if (!Brace(t, pos)) return false;
                break;
            default:
                if (const auto code = FKeyboard.VkKeyScan(c)) {
                    SendKeyWithModifiers(*code, 1);
                    ReleaseHeld(false);
                } else {
                    FReport("Invalid KeyName");
                }
                ++pos;
                break;
            }
        }
        return true;
    }

    // One brace element starting at t[pos] == '{'; moves pos past it. False: no "}".
    bool Brace(const std::u32string &t, size_t &pos)
    {
        const size_t n = t.size();
        if (pos + 1 < n && t[pos + 1] == '{') { // "{{" and the character after it
            SendKeyWithModifiers(TKeyCode{VK_OEM_4, kShiftBit}, 1);
            ReleaseHeld(false);
            pos += 3;
            return true;
        }
        const size_t close = t.find(U'}', pos + 1);
        if (close == std::u32string::npos) {
            FReport("No Close");
            return false;
        }
        if (close + 1 < n && t[close + 1] == '}') { // "{}}" and any "{...}}"
            SendKeyWithModifiers(TKeyCode{VK_OEM_6, kShiftBit}, 1);
            ReleaseHeld(false);
            pos = close + 2;
            return true;
        }
        // The text between the braces, upper-cased; only its first characters count.
        std::u32string collected;
        for (size_t i = pos + 1; i < close && collected.size() < 20; ++i) collected += UpperAsciiChar(t[i]);
        pos = close + 1;

        std::u32string name = collected;
        unsigned count = 1;
        if (const size_t space = collected.find(U' '); space != std::u32string::npos) {
            name = collected.substr(0, space);
            count = ParseCount(collected.substr(space + 1));
        }
        TKeyCode code;
        if (name.size() == 1) {
            const auto scanned = FKeyboard.VkKeyScan(name[0]);
            if (!scanned) {
                FReport("Invalid KeyName");
                return true;
            }
            code = *scanned;
        } else if (!LookUpKeyName(AsciiText(name), code.Vk)) { // non-ASCII turns into "?", in no name
            FReport("Invalid Key Name");
            return true;
        }
        SendKeyWithModifiers(code, count);
        ReleaseHeld(false);
        return true;
    }

    void HoldModifier(TVirtualKey vk, bool &held)
    {
        ModifierEvent(vk, 0);
        held = true;
    }

    void SendKeyWithModifiers(TKeyCode code, unsigned count)
    {
        if (code.Shift & kShiftBit) ModifierEvent(VK_SHIFT, 0);
        if (code.Shift & kControlBit) ModifierEvent(VK_CONTROL, 0);
        if (code.Shift & kAltBit) ModifierEvent(VK_MENU, 0);
        SendVk(code.Vk, count, true);
        if (code.Shift & kShiftBit) ModifierEvent(VK_SHIFT, kKeyEventKeyUp);
        if (code.Shift & kControlBit) ModifierEvent(VK_CONTROL, kKeyEventKeyUp);
        if (code.Shift & kAltBit) ModifierEvent(VK_MENU, kKeyEventKeyUp);
    }

    // Lets go of the modifiers held by "+", "^" and "%", unless a group is open; `force`
    // lets go of them even then (the sequence is over).
    void ReleaseHeld(bool force)
    {
        if (FGroup && !force) return;
        if (FHeldShift) ModifierEvent(VK_SHIFT, kKeyEventKeyUp);
        if (FHeldControl) ModifierEvent(VK_CONTROL, kKeyEventKeyUp);
        if (FHeldAlt) ModifierEvent(VK_MENU, kKeyEventKeyUp);
        FHeldShift = FHeldControl = FHeldAlt = false;
    }

    void ModifierEvent(TVirtualKey vk, std::uint32_t flags) { Event(vk, Scan(vk), flags); }

    void SendVk(TVirtualKey vk, unsigned count, bool withKeyUp)
    {
        if (vk == VK_NUMLOCK) {
            if (KeySequencesStopped()) throw TSequenceStopped();
            FKeyboard.ToggleNumLock();
            return;
        }
        const std::uint8_t scan = Scan(vk);
        const std::uint32_t flags = IsExtendedKey(vk) ? kKeyEventExtendedKey : 0;
        for (unsigned i = 0; i < count; ++i) {
            Event(vk, scan, flags);
            if (withKeyUp) Event(vk, scan, flags | kKeyEventKeyUp);
        }
    }

    std::uint8_t Scan(TVirtualKey vk) { return static_cast<std::uint8_t>(FKeyboard.MapVirtualKey(vk) & 0xFF); }

    // One key event. No key goes down once the sequences are stopped; every key that went
    // down is remembered until it comes up again.
    void Event(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags)
    {
        const bool up = (flags & kKeyEventKeyUp) != 0;
        if (!up && KeySequencesStopped()) throw TSequenceStopped();
        FKeyboard.KeyEvent(vk, scan, flags);
        const auto it = std::find_if(FDown.begin(), FDown.end(), [&](const TDownKey &k) { return k.Vk == vk; });
        if (up && it != FDown.end()) FDown.erase(it);
        else if (!up && it == FDown.end()) FDown.push_back({vk, scan, flags});
        if (FWait) FKeyboard.PumpKeyMessages();
    }

    // Lets go of every key still down, the last pressed first, and of the held modifiers.
    void ReleaseAll()
    {
        FHeldShift = FHeldControl = FHeldAlt = false;
        FGroup = false;
        while (!FDown.empty()) {
            const TDownKey k = FDown.back();
            Event(k.Vk, k.Scan, k.Flags | kKeyEventKeyUp);
        }
    }

    struct TDownKey {
        TVirtualKey Vk;
        std::uint8_t Scan;
        std::uint32_t Flags;
    };

    IKeyboard &FKeyboard;
    std::vector<TDownKey> FDown;
    const bool FWait;
    const TKeyErrorReport &FReport;
    bool FHeldShift = false;
    bool FHeldControl = false;
    bool FHeldAlt = false;
    bool FGroup = false;
};

} // namespace

void SetKeyErrorHandler(void (*handler)(const std::string &)) { gKeyErrorHandler = handler; }

void StopKeySequences() { gKeysStopped.store(true); }
bool KeySequencesStopped() { return gKeysStopped.load(); }
void AllowKeySequences() { gKeysStopped.store(false); }

void ReportKeyError(const std::string &message)
{
    if (auto handler = gKeyErrorHandler.load()) handler(message);
}

bool SendKeys(const std::string &text, bool wait, IKeyboard &keyboard, const TKeyErrorReport &report)
{
    std::string s = text.substr(0, text.find('\0'));
    s = ReplaceAllText(s, "{ALT}", "%");
    s = ReplaceAllText(s, "{CONTROL}", "^");
    s = ReplaceAllText(s, "{SHIFT}", "+");
    if (s.empty() || KeySequencesStopped()) return false;
    TSequence sequence(keyboard, wait, report);
    return sequence.Run(DecodeUtf8(s));
}

std::string LiteralKeys(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '+':
        case '^':
        case '%':
        case '~':
        case '(':
        case ')':
        case '{':
        case '}':
            out += '{';
            out += c;
            out += '}';
            break;
        default: out += c; break;
        }
    }
    return out;
}
