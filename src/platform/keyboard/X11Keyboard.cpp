/*
 * Turns virtual-key events into XTest key presses on an X display. Begin reads the XKB map, lock
 * state and spare key codes, and lets go of held modifiers. Each KeyEvent then goes to Press or
 * Release. For a key that makes a character, Press takes the character the key makes on a US
 * layout and finds the key code and Shift/AltGr state that make it on the current group, using a
 * lazily rebuilt table. It fakes any needed modifier change around the key and records it in
 * Pressed, so that the release undoes it in reverse. Characters the layout lacks go onto spare key
 * codes, recycled least recently used first, and Finish releases every key still down and clears
 * those mappings.
 */
#include "X11Keyboard.h"

#include "platform/keyboard/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace {

// Time for clients to fetch a changed key mapping before a key of it arrives, and, far
// more critical, to take the keys typed through it before the mapping changes again: a
// client fetches the mapping when it handles the change, so a mapping restored before
// that would leave it with no symbol for the key.
constexpr auto kMappingSettle = std::chrono::milliseconds(50);
// Waited before a spare key code is remapped to another character or cleared in Finish, so that
// keys already typed through it are handled under the mapping they were sent with.
constexpr auto kMappingRestoreDelay = std::chrono::milliseconds(200);
// ReadLayout collects at most this many spare key codes; with more distinct missing characters
// than this, Spare recycles the least recently used one.
constexpr size_t kMaxSpareKeys = 8;

// The keysym of a virtual key that makes no character, NoSymbol for the rest, which Press then
// drops. F1 to F24 are contiguous in both code sets, so VK_F1 + 4 (0x74) maps to XK_F1 + 4.
KeySym KeysymOfKey(TVirtualKey vk)
{
    if (vk >= VK_F1 && vk <= VK_F24) return XK_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_CANCEL: return XK_Break;
    case VK_BACK: return XK_BackSpace;
    case VK_TAB: return XK_Tab;
    case VK_CLEAR: return XK_Clear;
    case VK_RETURN: return XK_Return;
    case VK_PAUSE: return XK_Pause;
    case VK_CAPITAL: return XK_Caps_Lock;
    case VK_ESCAPE: return XK_Escape;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_END: return XK_End;
    case VK_HOME: return XK_Home;
    case VK_LEFT: return XK_Left;
    case VK_UP: return XK_Up;
    case VK_RIGHT: return XK_Right;
    case VK_DOWN: return XK_Down;
    // Both print keys share one keysym, so they type the same key code.
    case VK_PRINT:
    case VK_SNAPSHOT: return XK_Print;
    case VK_INSERT: return XK_Insert;
    case VK_DELETE: return XK_Delete;
    case VK_HELP: return XK_Help;
    case VK_NUMLOCK: return XK_Num_Lock;
    case VK_SCROLL: return XK_Scroll_Lock;
    default: return NoSymbol;
    }
}

} // namespace

// All keyboard state between Begin and Finish: the XKB map and lock state, the character table
// built from them, the spare key codes and their current mappings, the modifiers the sequence
// holds, and, for each pressed virtual key, what its release must undo.
struct TX11Keyboard::TImpl {
    // How to type one character; Code 0 means it cannot be typed at all. Mods holds ShiftMask and
    // Level3Mask bits only.
    struct TPlacement {
        KeyCode Code = 0;
        unsigned Mods = 0;     // Shift and AltGr state the character needs
        bool AnyShift = false; // the key makes the character whatever the state
    };
    // What Release must undo for one held virtual key: the key code itself and the modifier keys
    // Press changed for it.
    struct TPressed {
        KeyCode Code = 0;
        std::vector<KeyCode> TempPressed;  // let go again with the key
        std::vector<KeyCode> TempReleased; // pressed again with the key's release
    };

    Display *Dpy;
    XkbDescPtr Xkb = nullptr;
    // Effective group and locked modifiers from the last successful ReadState; BuildChars
    // translates with both, and PlaceCharacter uses the Lock bit to choose a letter's Shift state.
    unsigned Group = 0;
    unsigned LockedMods = 0;
    // Modifier bit bound to ISO_Level3_Shift, 0 when the layout has none; then BuildChars tries
    // only the plain and Shift states, and Level3Key stays 0.
    unsigned Level3Mask = 0;
    // Modifier bit of Num Lock; ReleaseHeldModifiers skips keys bound to it, and ToggleNumLock
    // flips it.
    unsigned NumLockMask = 0;
    // Key codes of the left modifier keys, 0 when the map lacks the keysym; a 0 code is never
    // faked, although its Down flag is still tracked.
    KeyCode ShiftKey = 0, ControlKey = 0, AltKey = 0, Level3Key = 0;
    // The modifier state the sequence asked for, not the keyboard's: a Shift let go for one
    // character leaves ShiftDown true, so the next US character is still the shifted one.
    bool ShiftDown = false, ControlDown = false, AltDown = false;
    // Filled by BuildChars; while CharsValid is false, PlaceCharacter rebuilds it before its next
    // lookup.
    std::map<char32_t, TPlacement> Chars;
    bool CharsValid = false;
    std::vector<KeyCode> Spares; // key codes without symbols
    // A spare key code and the keysyms it currently carries at its first and second level.
    struct TSpareUse {
        KeyCode Code;
        KeySym Plain, Shifted;
    };
    // Its length also counts the spares in use, which are always the first SpareUse.size() entries
    // of Spares, since Spare hands them out in list order and only recycles once all are taken.
    std::vector<TSpareUse> SpareUse; // least recently used first
    // Non-modifier virtual keys held down; pressing one again first releases it.
    std::map<TVirtualKey, TPressed> Pressed;

    explicit TImpl(Display *d) : Dpy(d) {}
    ~TImpl()
    {
        if (Xkb) XkbFreeKeyboard(Xkb, 0, True);
    }

    // The fake event has no delay and is buffered by Xlib until a flush, such as the XSync calls
    // here.
    void Fake(KeyCode code, bool down) { XTestFakeKeyEvent(Dpy, code, down ? True : False, CurrentTime); }

    // Rereads everything that depends on the keyboard map. Spares are key codes with no symbols
    // and no modifier binding, scanned from max_key_code down, so the highest free codes are used
    // first.
    void ReadLayout()
    {
        if (Xkb) XkbFreeKeyboard(Xkb, 0, True);
        Xkb = XkbGetMap(Dpy, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
        ReadState();
        Level3Mask = XkbKeysymToModifiers(Dpy, XK_ISO_Level3_Shift);
        NumLockMask = XkbKeysymToModifiers(Dpy, XK_Num_Lock);
        ShiftKey = XKeysymToKeycode(Dpy, XK_Shift_L);
        ControlKey = XKeysymToKeycode(Dpy, XK_Control_L);
        AltKey = XKeysymToKeycode(Dpy, XK_Alt_L);
        Level3Key = Level3Mask ? XKeysymToKeycode(Dpy, XK_ISO_Level3_Shift) : 0;
        Spares.clear();
        // Without a map there are no spares and BuildChars yields an empty table, so only keys
        // found through XKeysymToKeycode can be typed.
        if (!Xkb) return;
        for (int kc = Xkb->max_key_code; kc >= Xkb->min_key_code && Spares.size() < kMaxSpareKeys; --kc)
            if (XkbKeyNumSyms(Xkb, kc) == 0 && Xkb->map->modmap[kc] == 0) Spares.push_back(static_cast<KeyCode>(kc));
    }

    // A failed query keeps the previous Group and LockedMods.
    void ReadState()
    {
        XkbStateRec st;
        if (XkbGetState(Dpy, XkbUseCoreKbd, &st) == Success) {
            Group = st.group;
            LockedMods = st.locked_mods;
        }
    }

    // Which key code and Shift/AltGr state make each character on the current group,
    // with the current lock state; the fewest modifiers win, keypad keys are left out.
    void BuildChars()
    {
        Chars.clear();
        // Marked valid even without a map, so an empty table is not rebuilt for every character.
        CharsValid = true;
        if (!Xkb) return;
        // States are tried in this order and emplace keeps the first hit, so a character made both
        // plain and with Shift gets the plain placement, and within one state the lowest key code
        // wins.
        std::vector<unsigned> candidates = {0, ShiftMask};
        if (Level3Mask) {
            candidates.push_back(Level3Mask);
            candidates.push_back(ShiftMask | Level3Mask);
        }
        for (unsigned mods : candidates) {
            for (int kc = Xkb->min_key_code; kc <= Xkb->max_key_code; ++kc) {
                unsigned consumed = 0;
                KeySym sym = NoSymbol;
                // Locked modifiers are included so that the table matches what the keys make right
                // now.
                const unsigned state = XkbBuildCoreState(mods | LockedMods, Group);
                if (!XkbTranslateKeyCode(Xkb, static_cast<KeyCode>(kc), state, &consumed, &sym) || sym == NoSymbol)
                    continue;
                // When Caps Lock is locked but the key's type does not consume Lock, the symbol is
                // converted to upper case here, so a letter key under Caps Lock is recorded under
                // the capital it then types.
                if ((LockedMods & LockMask) && !(consumed & LockMask)) {
                    KeySym lower, upper;
                    XConvertCase(sym, &lower, &upper);
                    sym = upper;
                }
                if (IsKeypadKey(sym)) continue;
                const char32_t ch = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
                // Keysyms without a Unicode value, for which xkb_keysym_to_utf32 gives 0, add no
                // entry.
                if (ch) Chars.emplace(ch, TPlacement{static_cast<KeyCode>(kc), mods, false});
            }
        }
    }

    // A spare key code mapped to `plain` and `shifted` for the rest of the sequence; 0
    // when there is none.
    KeyCode Spare(KeySym plain, KeySym shifted)
    {
        // A key code already carrying this exact keysym pair is reused with no remapping or wait,
        // and moves to the back as most recently used.
        for (size_t i = 0; i < SpareUse.size(); ++i) {
            if (SpareUse[i].Plain != plain || SpareUse[i].Shifted != shifted) continue;
            const auto use = SpareUse[i];
            SpareUse.erase(SpareUse.begin() + static_cast<long>(i));
            SpareUse.push_back(use);
            return use.Code;
        }
        KeyCode code = 0;
        // Fresh spares are handed out in list order until all of them are mapped.
        if (SpareUse.size() < Spares.size()) {
            code = Spares[SpareUse.size()];
        } else if (!SpareUse.empty()) {
            code = SpareUse.front().Code; // the least recently used one, once its keys are taken
            SpareUse.erase(SpareUse.begin());
            // Flushes the keys typed through the old mapping and waits before overwriting it.
            XSync(Dpy, False);
            std::this_thread::sleep_for(kMappingRestoreDelay);
        } else {
            // No spare key codes exist, so the character cannot be typed.
            return 0;
        }
        // Two keysyms per key code: plain at the first level and shifted at the second.
        KeySym syms[2] = {plain, shifted};
        XChangeKeyboardMapping(Dpy, code, 2, syms, 1);
        // The new mapping is flushed and given kMappingSettle before the caller presses the key.
        XSync(Dpy, False);
        std::this_thread::sleep_for(kMappingSettle);
        SpareUse.push_back({code, plain, shifted});
        return code;
    }

    // Finds how to type ch: from the layout table first, otherwise on a spare key code; Code 0
    // when neither works. The table is rebuilt here, after an XSync and a fresh ReadState,
    // whenever CharsValid was cleared.
    TPlacement PlaceCharacter(char32_t ch)
    {
        if (!CharsValid) {
            XSync(Dpy, False);
            ReadState();
            BuildChars();
        }
        if (const auto it = Chars.find(ch); it != Chars.end()) return it->second;
        const xkb_keysym_t sym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
        // A character with no keysym cannot be placed.
        if (sym == XKB_KEY_NoSymbol) return {};
        // A letter gets both its cases, so that the key is alphabetic and Caps Lock
        // works on it as on any letter key: the Shift state then picks the case.
        KeySym lower, upper;
        XConvertCase(sym, &lower, &upper);
        if (lower != upper) {
            // The Shift state that, together with a locked Caps Lock, yields the wanted case: for
            // 'A' with Caps Lock off, sym == upper gives Shift; with Caps Lock on, the lock
            // already capitalizes, so no Shift is used.
            const bool shift = (sym == upper) != ((LockedMods & LockMask) != 0);
            return TPlacement{Spare(lower, upper), shift ? static_cast<unsigned>(ShiftMask) : 0u, false};
        }
        // A non-letter carries the same keysym at both levels, so the Shift state does not matter
        // and Press leaves it as it is.
        return TPlacement{Spare(sym, sym), 0, true};
    }

    // Keys without a character use a key code already bound to the keysym, otherwise a spare
    // mapped to it; 0 when neither exists.
    KeyCode PlaceKeysym(KeySym sym)
    {
        if (const KeyCode code = XKeysymToKeycode(Dpy, sym)) return code;
        return Spare(sym, sym);
    }

    // Fakes only a change of the requested state, so repeated presses of VK_SHIFT send one event;
    // with no key code, the flag is still updated.
    void Modifier(KeyCode code, bool &down, bool press)
    {
        if (press == down) return;
        if (code) Fake(code, press);
        down = press;
    }

    // Modifiers are only held or let go. Other keys become a character, from the US layout and the
    // current ShiftDown, or a keysym. For example, the virtual key of 2 with Shift held, on a
    // layout where '@' is AltGr with the key of q, lets go of Shift, presses AltGr and then
    // presses that key.
    void Press(TVirtualKey vk)
    {
        switch (vk) {
        case VK_SHIFT: Modifier(ShiftKey, ShiftDown, true); return;
        case VK_CONTROL: Modifier(ControlKey, ControlDown, true); return;
        case VK_MENU: Modifier(AltKey, AltDown, true); return;
        default: break;
        }
        // A key pressed again without a release is released first, so its earlier temporary
        // modifier changes are undone before new ones are made.
        if (Pressed.count(vk)) Release(vk);
        TPressed p;
        if (const char32_t ch = UsKeyCharacter(vk, ShiftDown)) {
            const TPlacement place = PlaceCharacter(ch);
            if (!place.Code) return; // nothing on this display can type it
            // AnyShift placements carry one keysym at both levels and need no modifier change.
            if (!place.AnyShift) {
                const bool wantShift = (place.Mods & ShiftMask) != 0;
                // Shift is changed only when a Shift key code exists; without one, the character
                // is typed in the current Shift state.
                if (wantShift && !ShiftDown && ShiftKey) {
                    Fake(ShiftKey, true);
                    p.TempPressed.push_back(ShiftKey);
                } else if (!wantShift && ShiftDown && ShiftKey) {
                    Fake(ShiftKey, false);
                    p.TempReleased.push_back(ShiftKey);
                }
                if ((place.Mods & Level3Mask) && Level3Key) {
                    Fake(Level3Key, true);
                    p.TempPressed.push_back(Level3Key);
                }
            }
            p.Code = place.Code;
        } else {
            const KeySym sym = KeysymOfKey(vk);
            if (sym == NoSymbol) return;
            p.Code = PlaceKeysym(sym);
            if (!p.Code) return;
        }
        // The main key goes down after its modifiers, and Pressed records what Release must undo.
        Fake(p.Code, true);
        Pressed[vk] = p;
    }

    // Lets go of the key, then of its temporary modifiers in reverse order of pressing, then
    // presses again any Shift that was taken away, which restores the sequence's own modifier
    // state.
    void Release(TVirtualKey vk)
    {
        switch (vk) {
        case VK_SHIFT: Modifier(ShiftKey, ShiftDown, false); return;
        case VK_CONTROL: Modifier(ControlKey, ControlDown, false); return;
        case VK_MENU: Modifier(AltKey, AltDown, false); return;
        default: break;
        }
        const auto it = Pressed.find(vk);
        if (it == Pressed.end()) return;
        Fake(it->second.Code, false);
        for (auto k = it->second.TempPressed.rbegin(); k != it->second.TempPressed.rend(); ++k) Fake(*k, false);
        for (KeyCode k : it->second.TempReleased) Fake(k, true);
        Pressed.erase(it);
        if (vk == VK_CAPITAL) CharsValid = false; // the lock state may have changed
    }

    // Lets go of the modifier keys that are down, waiting up to `timeoutMs` for the user
    // to let go of them first.
    void ReleaseHeldModifiers(int timeoutMs)
    {
        std::vector<KeyCode> modifierKeys;
        // Collects every key code bound to the eight core modifiers, leaving out those of Caps
        // Lock and Num Lock.
        if (XModifierKeymap *map = XGetModifierMapping(Dpy)) {
            for (int mod = 0; mod < 8; ++mod) {
                if ((1u << mod) == LockMask || (1u << mod) == NumLockMask) continue;
                for (int i = 0; i < map->max_keypermod; ++i)
                    if (const KeyCode kc = map->modifiermap[mod * map->max_keypermod + i]) modifierKeys.push_back(kc);
            }
            XFreeModifiermap(map);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<KeyCode> held;
        for (;;) {
            char keys[32];
            // XQueryKeymap fills 32 bytes with one bit per key code: key code 50 is bit 2 of byte
            // 6.
            XQueryKeymap(Dpy, keys);
            held.clear();
            for (KeyCode kc : modifierKeys)
                if (keys[kc / 8] & (1 << (kc % 8))) held.push_back(kc);
            // Polled every 10 ms; at the deadline, whatever is still down is released with fake
            // events.
            if (held.empty() || std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (KeyCode kc : held) Fake(kc, false);
        if (!held.empty()) XSync(Dpy, False);
    }
};

TX11Keyboard::TX11Keyboard(_XDisplay *display) : F(std::make_unique<TImpl>(display)) {}

TX11Keyboard::~TX11Keyboard() = default;

// ReadLayout comes first so that ReleaseHeldModifiers knows NumLockMask; the character table is
// then left to be built on first use, after those releases have reached the server.
void TX11Keyboard::Begin(int heldTimeoutMs)
{
    F->ReadLayout();
    F->ReleaseHeldModifiers(heldTimeoutMs);
    F->CharsValid = false;
}

// Pressed is copied first because Release erases its entries. The sequence's modifiers go up after
// the keys, and the spare mappings are cleared to NoSymbol only after kMappingRestoreDelay, so
// that keys typed through them are handled first.
void TX11Keyboard::Finish()
{
    std::vector<TVirtualKey> down;
    for (const auto &p : F->Pressed) down.push_back(p.first);
    for (TVirtualKey vk : down) F->Release(vk);
    F->Release(VK_SHIFT);
    F->Release(VK_CONTROL);
    F->Release(VK_MENU);
    XSync(F->Dpy, False);
    if (!F->SpareUse.empty()) {
        std::this_thread::sleep_for(kMappingRestoreDelay);
        for (const auto &use : F->SpareUse) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(F->Dpy, use.Code, 1, &none, 1);
        }
        F->SpareUse.clear();
        XSync(F->Dpy, False);
    }
}

// The scan code is ignored; only the kKeyEventKeyUp bit of flags is read.
void TX11Keyboard::KeyEvent(TVirtualKey vk, std::uint8_t, std::uint32_t flags)
{
    if (flags & kKeyEventKeyUp) F->Release(vk);
    else F->Press(vk);
}

// Key scans and scan codes come from the US tables whatever the display's layout, matching Press,
// which reads virtual keys as US keys.
std::optional<TKeyCode> TX11Keyboard::VkKeyScan(char32_t ch) { return UsVkKeyScan(ch); }

unsigned TX11Keyboard::MapVirtualKey(TVirtualKey vk) { return UsScanCode(vk); }

// Flips the locked Num Lock bit through XKB rather than with a key press. It does nothing when the
// layout has no Num Lock modifier or the state query fails, and it marks the table stale because
// locked modifiers take part in BuildChars.
void TX11Keyboard::ToggleNumLock()
{
    if (!F->NumLockMask) return;
    XkbStateRec st;
    if (XkbGetState(F->Dpy, XkbUseCoreKbd, &st) != Success) return;
    const bool on = (st.locked_mods & F->NumLockMask) != 0;
    XkbLockModifiers(F->Dpy, XkbUseCoreKbd, F->NumLockMask, on ? 0 : F->NumLockMask);
    XSync(F->Dpy, False);
    F->CharsValid = false;
}

// Flushes the queued fake events and waits until the server has processed them.
void TX11Keyboard::PumpKeyMessages() { XSync(F->Dpy, False); }
