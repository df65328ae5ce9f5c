#pragma once
// Window transparency by percentage, carried out as the window's opacity.
#include <cstdint>

class QWidget;

class TTransparentWnd {
public:
    explicit TTransparentWnd(QWidget *owner) : FOwner(owner) {}

    int Percent = 0;
    bool AutoOpaque = false;

    // The opacity (0 to 255) for a transparency percentage:
    // ((100 - percent) mod 256) * 255 div 100 in unsigned arithmetic.
    static std::uint8_t AlphaForPercent(std::uint8_t percent);

    void ApplyTransparency(QWidget *window, std::uint8_t percent) const;
    void ApplyToOwner(std::uint8_t percent) const { ApplyTransparency(FOwner, percent); }
    // Makes the window fully opaque again.
    static void ClearLayered(QWidget *window);

private:
    QWidget *FOwner;
};
