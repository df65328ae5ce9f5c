#include "ink/TInkCollector.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// A writing panel that counts its own mouse presses and releases, as the main window
// does to drive its recognition delay.
class TPanel : public QWidget {
public:
    int Presses = 0, Releases = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++Presses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++Releases; }
};

TEST(InkCollectorTest, StrokesAreCollectedAndTheWidgetStillSeesPenDownAndUp)
{
    TPanel panel;
    panel.resize(300, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    TInkCollector collector;
    collector.SetWidget(&panel);

    // Not enabled: nothing is collected, the widget gets its events.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(collector.Ink().StrokeCount(), 0);
    EXPECT_EQ(panel.Presses, 1);

    collector.SetEnabled(true);
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_TRUE(collector.CollectingInk());
    QTest::qWait(15);
    QTest::mouseMove(&panel, QPoint(30, 25));
    QTest::qWait(15);
    QTest::mouseMove(&panel, QPoint(60, 40));
    EXPECT_TRUE(collector.CollectingInk());
    EXPECT_EQ(collector.Ink().StrokeCount(), 0);
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(80, 45));
    EXPECT_FALSE(collector.CollectingInk());
    EXPECT_EQ(panel.Presses, 2);
    EXPECT_EQ(panel.Releases, 2);

    ASSERT_EQ(collector.Ink().StrokeCount(), 1);
    const TInkStroke s = collector.Ink().StrokeList()[0];
    ASSERT_EQ(s.Points.size(), 4u);
    EXPECT_EQ(s.Points.front().X, 10);
    EXPECT_EQ(s.Points.front().Y, 20);
    EXPECT_EQ(s.Points.back().X, 80);
    EXPECT_EQ(s.Points.front().T, 0);
    EXPECT_GE(s.Points[2].T, 20);
    for (size_t i = 1; i < s.Points.size(); ++i) EXPECT_GE(s.Points[i].T, s.Points[i - 1].T);
    EXPECT_LT(s.Points[0].Pressure, 0); // a mouse gives no pressure

    // A second stroke; a snapshot of both is deleted, a stroke written after it stays.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(120, 60));
    const TInkStrokes snapshot = collector.Ink().Strokes();
    EXPECT_EQ(snapshot.Count(), 2);
    EXPECT_GE(snapshot.Items()[1].Points[0].T, s.Points.back().T);
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(200, 20));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(220, 60));
    collector.Ink().DeleteStrokes(snapshot);
    ASSERT_EQ(collector.Ink().StrokeCount(), 1);
    EXPECT_EQ(collector.Ink().StrokeList()[0].Points[0].X, 200);
    collector.Ink().DeleteStrokes(collector.Ink().Strokes());
    EXPECT_EQ(collector.Ink().StrokeCount(), 0);

    // The ink is drawn on the widget: black pixels where the stroke ran.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(20, 50));
    QTest::mouseMove(&panel, QPoint(150, 50));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(280, 50));
    const QImage shot = panel.grab().toImage();
    EXPECT_LT(qGray(shot.pixel(100, 50)), 80);
    EXPECT_GT(qGray(shot.pixel(100, 80)), 150);
}

TEST(InkCollectorTest, OutlivesItsWidget)
{
    auto *panel = new TPanel;
    TInkCollector collector;
    collector.SetWidget(panel);
    collector.SetEnabled(true);
    delete panel;
    EXPECT_EQ(collector.Widget(), nullptr);
    TInkStroke s;
    s.Points = {{1, 1, 0}, {20, 20, 10}};
    collector.Ink().AddStroke(s); // repaints nothing, crashes nothing
    collector.Ink().DeleteStrokes(collector.Ink().Strokes());
    EXPECT_EQ(collector.Ink().StrokeCount(), 0);
}

} // namespace
