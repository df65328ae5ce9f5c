#include "Transparency.h"

#include <QWidget>

std::uint8_t AlphaForPercent(std::uint8_t percent)
{
    const unsigned wrapped = static_cast<std::uint8_t>(100u - percent);
    return static_cast<std::uint8_t>(wrapped * 255u / 100u);
}

void SetTransparency(QWidget *window, std::uint8_t percent)
{
    if (!window || !window->isWindow()) return;
    window->setWindowOpacity(AlphaForPercent(percent) / 255.0);
}
