#pragma once
// Windows virtual-key codes and the US keyboard layout they refer to. The keystroke
// language names keys by these codes; a printable key together with its Shift state
// stands for the character it makes on a US layout.
#include "IKeyboard.h"

#include <optional>
#include <string>

constexpr TVirtualKey VK_CANCEL = 0x03;
constexpr TVirtualKey VK_BACK = 0x08;
constexpr TVirtualKey VK_TAB = 0x09;
constexpr TVirtualKey VK_CLEAR = 0x0C;
constexpr TVirtualKey VK_RETURN = 0x0D;
constexpr TVirtualKey VK_SHIFT = 0x10;
constexpr TVirtualKey VK_CONTROL = 0x11;
constexpr TVirtualKey VK_MENU = 0x12;
constexpr TVirtualKey VK_PAUSE = 0x13;
constexpr TVirtualKey VK_CAPITAL = 0x14;
constexpr TVirtualKey VK_ESCAPE = 0x1B;
constexpr TVirtualKey VK_SPACE = 0x20;
constexpr TVirtualKey VK_PRIOR = 0x21;
constexpr TVirtualKey VK_NEXT = 0x22;
constexpr TVirtualKey VK_END = 0x23;
constexpr TVirtualKey VK_HOME = 0x24;
constexpr TVirtualKey VK_LEFT = 0x25;
constexpr TVirtualKey VK_UP = 0x26;
constexpr TVirtualKey VK_RIGHT = 0x27;
constexpr TVirtualKey VK_DOWN = 0x28;
constexpr TVirtualKey VK_PRINT = 0x2A;
constexpr TVirtualKey VK_SNAPSHOT = 0x2C;
constexpr TVirtualKey VK_INSERT = 0x2D;
constexpr TVirtualKey VK_DELETE = 0x2E;
constexpr TVirtualKey VK_HELP = 0x2F;
constexpr TVirtualKey VK_F1 = 0x70;
constexpr TVirtualKey VK_F16 = 0x7F;
constexpr TVirtualKey VK_F24 = 0x87;
constexpr TVirtualKey VK_NUMLOCK = 0x90;
constexpr TVirtualKey VK_SCROLL = 0x91;
constexpr TVirtualKey VK_OEM_1 = 0xBA;      // ;:
constexpr TVirtualKey VK_OEM_PLUS = 0xBB;   // =+
constexpr TVirtualKey VK_OEM_COMMA = 0xBC;  // ,<
constexpr TVirtualKey VK_OEM_MINUS = 0xBD;  // -_
constexpr TVirtualKey VK_OEM_PERIOD = 0xBE; // .>
constexpr TVirtualKey VK_OEM_2 = 0xBF;      // /?
constexpr TVirtualKey VK_OEM_3 = 0xC0;      // `~
constexpr TVirtualKey VK_OEM_4 = 0xDB;      // [{
constexpr TVirtualKey VK_OEM_5 = 0xDC;      // \|
constexpr TVirtualKey VK_OEM_6 = 0xDD;      // ]}
constexpr TVirtualKey VK_OEM_7 = 0xDE;      // '"

// The key code of a character on a US layout. Characters that no US key makes (code
// points from U+00A0 on) get a character key; control characters other than
// backspace, tab, line feed, carriage return and escape get nothing.
std::optional<TKeyCode> UsVkKeyScan(char32_t ch);

// The character a key makes on a US layout with or without Shift; 0 when it makes none
// (Enter, Tab, arrows, function keys, modifiers). A character key makes its character.
char32_t UsKeyCharacter(TVirtualKey vk, bool shift);

// The scan code of a key on a US PC keyboard (set 1), 0 when it has none.
unsigned UsScanCode(TVirtualKey vk);

// Keys whose events carry kKeyEventExtendedKey.
bool IsExtendedKey(TVirtualKey vk);

// "VK_SHIFT", "VK_A", "U+00E9", or "0x07" for a code without a name.
std::string VirtualKeyName(TVirtualKey vk);

// One event as a line: "down VK_SHIFT scan=0x2a flags=0", "up VK_LEFT scan=0x4b flags=3".
std::string FormatKeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags);
