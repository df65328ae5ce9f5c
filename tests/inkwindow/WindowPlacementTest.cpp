// The geometry of the ink window's placement; the window's own placement at its first
// show, restart and close is tested with the window (InkWindowTest.cpp).
#include "inkwindow/WindowPlacement.h"

#include <gtest/gtest.h>

TEST(WindowPlacement, FramesStayOnTheScreen)
{
    const QRect primary(0, 0, 1280, 800);
    EXPECT_EQ(CentredOnScreen(primary, QSize(440, 190)), QPoint(420, 305));
    const QRect second(1280, 100, 1920, 1080);
    EXPECT_EQ(CentredOnScreen(second, QSize(440, 190)), QPoint(1280 + 740, 100 + 445));
    // Larger than the screen: its top-left corner stays on the screen.
    EXPECT_EQ(CentredOnScreen(primary, QSize(1500, 900)), QPoint(0, 0));

    EXPECT_EQ(KeptInsideScreen(primary, QRect(1200, 750, 440, 190)), QPoint(840, 610));
    EXPECT_EQ(KeptInsideScreen(primary, QRect(-50, -20, 440, 190)), QPoint(0, 0));
    EXPECT_EQ(KeptInsideScreen(primary, QRect(100, 100, 440, 190)), QPoint(100, 100));
}

TEST(WindowPlacement, StoredSizesAreMadeSane)
{
    const QSize screen(1280, 800);
    const std::pair<QSize, QSize> cases[] = {
        {QSize(432, 181), QSize(432, 181)},
        {QSize(1, 1), QSize(kMinFrameWidth, kMinFrameHeight)},
        {QSize(32767, 32767), screen},
        {QSize(-5, 900), QSize(kMinFrameWidth, 800)},
    };
    for (const auto &[stored, sane] : cases)
        EXPECT_EQ(SaneFrameSize(stored, screen), sane) << stored.width() << "x" << stored.height();
    // A screen smaller than the smallest size: the smallest size.
    EXPECT_EQ(SaneFrameSize(QSize(500, 500), QSize(100, 100)), QSize(kMinFrameWidth, kMinFrameHeight));
}
