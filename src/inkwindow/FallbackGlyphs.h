#pragma once
// The ink window's glyphs, drawn by the program so that the window looks the same on
// every desktop; the icon theme's own icons are used where it has them.
#include <QIcon>

enum class TGlyph { Write, Stop, Minimize, Help, App, Add, Options, Open };

// The glyph drawn at 16, 22 and 32 pixels.
QIcon DrawnIcon(TGlyph glyph);
// The icon theme's icon of that name, else the drawn glyph.
QIcon ThemedIcon(const char *themeName, TGlyph fallback);
