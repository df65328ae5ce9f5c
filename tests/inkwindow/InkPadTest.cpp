// The ink window's writing area on the real collector and recognizer collection.
#include "inkwindow/InkPad.h"

#include "common/TempDir.h"
#include "ink/TInkRecognizers.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace {

TEST(CollectorInkPad, EngineFailuresReadAsNothingAndTheInkIsStillCleared)
{
    TempDir empty;
    ScopedEnv env;
    env.set("TESSDATA_PREFIX", empty.str());
    env.set("QV_TRAJECTORY_WEIGHTS", empty.str() + "/none.qvw"); // no engine can run
    TInkRecognizers recognizers;
    QWidget surface;
    surface.resize(300, 100);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    TCollectorInkPad pad(&surface, recognizers);

    QTest::mousePress(&surface, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::qWait(15);
    QTest::mouseMove(&surface, QPoint(60, 40));
    QTest::qWait(15);
    QTest::mouseRelease(&surface, Qt::LeftButton, {}, QPoint(80, 45));
    EXPECT_FALSE(pad.CollectingInk());
    ASSERT_EQ(pad.StrokeCount(), 1);

    EXPECT_EQ(pad.RecognizerCount(), 0);
    std::string text = "unchanged";
    EXPECT_NO_THROW(text = pad.RecognizeStrokes(TRecognitionMode::Commands));
    EXPECT_EQ(text, "");
    pad.DeleteStrokes();
    EXPECT_EQ(pad.StrokeCount(), 0);
}

} // namespace
