#include "ink/TInkCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPalette>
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

double contrastOf(QRgb a, QRgb b)
{
    auto luminance = [](QRgb c) {
        auto lin = [](int v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(InkCollectorTest, InkStandsOutFromTheWritingAreaInLightAndDarkThemes)
{
    // A writing area as the dialogs have one: a panel filled with the Base colour inside
    // a window, in themes whose text colour reads on Base and ones whose does not.
    struct Theme {
        const char *name;
        QColor base, text;
    };
    const Theme themes[] = {
        {"light", QColor(255, 255, 255), QColor(0, 0, 0)},
        {"dark", QColor(34, 32, 32), QColor(235, 235, 235)},
        {"dark, text colour too dim", QColor(34, 32, 32), QColor(60, 60, 60)},
        {"mid grey", QColor(128, 128, 128), QColor(120, 120, 120)},
    };
    for (const Theme &t : themes) {
        SCOPED_TRACE(t.name);
        QWidget window;
        QPalette p = window.palette();
        p.setColor(QPalette::Base, t.base);
        p.setColor(QPalette::Text, t.text);
        window.setPalette(p);
        window.resize(300, 120);
        auto *area = new QWidget(&window);
        area->setGeometry(10, 10, 280, 100);
        area->setAutoFillBackground(true);
        area->setBackgroundRole(QPalette::Base);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        TInkCollector collector;
        collector.SetWidget(area);
        collector.SetEnabled(true);
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(20, 50));
        QTest::mouseMove(area, QPoint(150, 50));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(260, 50));
        const QImage shot = area->grab().toImage();
        EXPECT_GE(contrastOf(shot.pixel(100, 50), shot.pixel(100, 80)), 4.5);
        EXPECT_EQ(QColor(shot.pixel(100, 80)), t.base) << "measured against the area's own background";
    }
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
