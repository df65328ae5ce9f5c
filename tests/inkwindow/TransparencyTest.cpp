/*
 * Checks how a transparency percent maps to an alpha from 255 (opaque) to 0, and that
 * SetTransparency applies that alpha over 255 as a window's opacity but leaves a child widget
 * alone.
 */
#include "inkwindow/Transparency.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <utility>

TEST(Transparency, PercentToAlphaTable)
{
    // Each alpha is 255 × (100 − percent) / 100 rounded down: 90 gives 25.5, so 25; 50 gives
    // 127.5, so 127.
    const std::pair<int, int> table[] = {{0, 255}, {1, 252}, {10, 229}, {25, 191}, {50, 127}, {90, 25}, {100, 0}};
    for (const auto &[percent, alpha] : table)
        EXPECT_EQ(AlphaForPercent(static_cast<std::uint8_t>(percent)), alpha) << percent;
}

TEST(Transparency, SetsTheWindowOpacity)
{
    QWidget w;
    SetTransparency(&w, 90);
    EXPECT_NEAR(w.windowOpacity(), 25 / 255.0, 0.01);
    SetTransparency(&w, 0);
    EXPECT_NEAR(w.windowOpacity(), 1.0, 0.01);
    // A child widget is not a window: left alone.
    QWidget child(&w);
    SetTransparency(&child, 50);
    EXPECT_NEAR(child.windowOpacity(), 1.0, 0.01);
}
