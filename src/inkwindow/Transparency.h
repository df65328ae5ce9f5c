#pragma once
// The ink window's transparency: a percentage carried out as the window's opacity.
#include <cstdint>

class QWidget;

// The opacity (0 to 255) for a transparency percentage:
// ((100 - percent) mod 256) * 255 div 100 in unsigned arithmetic.
std::uint8_t AlphaForPercent(std::uint8_t percent);

// Shows `window` with `percent` transparency. A widget that is not a window (or none) is
// left alone.
void SetTransparency(QWidget *window, std::uint8_t percent);
