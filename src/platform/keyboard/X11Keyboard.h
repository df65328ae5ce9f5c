#pragma once
// The keyboard of an X display, driven through XTest and read through XKB.
//
// A printable virtual key, with the Shift state the sequence has pressed, stands for the
// character it makes on a US layout; that character is typed on the current layout with
// the key code and the Shift and AltGr state that make it there. Keys without a
// character (Enter, arrows, function keys) are typed by their keysyms. A character the
// layout lacks is typed through a spare key code (one with no symbols) that is mapped
// to it for the time of the sequence and restored afterwards.
#include "platform/keyboard/IKeyboard.h"

#include <memory>

struct _XDisplay;

class TX11Keyboard : public IKeyboard {
public:
    explicit TX11Keyboard(_XDisplay *display); // borrowed; must outlive this object
    ~TX11Keyboard() override;

    // Before a sequence: waits up to `heldTimeoutMs` for modifier keys still held on
    // the keyboard (say, from the key binding that started the program) to be let go,
    // lets go of any still down, and reads the layout.
    void Begin(int heldTimeoutMs);
    // After a sequence: lets go of every key still down, restores the spare key codes
    // and waits until the server has taken everything.
    void Finish();

    void KeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags) override;
    std::optional<TKeyCode> VkKeyScan(char32_t ch) override;
    unsigned MapVirtualKey(TVirtualKey vk) override;
    void ToggleNumLock() override;
    void PumpKeyMessages() override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};
