#include "TransparentWnd.h"

#include <QWidget>

std::uint8_t TTransparentWnd::AlphaForPercent(std::uint8_t percent)
{
    const unsigned wrapped = static_cast<std::uint8_t>(100u - percent);
    return static_cast<std::uint8_t>(wrapped * 255u / 100u);
}

void TTransparentWnd::ApplyTransparency(QWidget *window, std::uint8_t percent) const
{
    if (!window || !window->isWindow()) return;
    if (AutoOpaque && percent == 0) {
        ClearLayered(window);
        return;
    }
    window->setWindowOpacity(AlphaForPercent(percent) / 255.0);
}

void TTransparentWnd::ClearLayered(QWidget *window)
{
    if (window && window->isWindow()) window->setWindowOpacity(1.0);
}
