#include "inkwindow/GradientPainter.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>

namespace {

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(TColorRef c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }
Rgb pixel(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}
::testing::AssertionResult near(Rgb got, Rgb want, int tolerance)
{
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

} // namespace

TEST(HlsToRgb, CheckValues)
{
    struct Case {
        int hue, lum;
        Rgb want;
    };
    const Case cases[] = {
        {37, 222, {255, 252, 217}},  {37, 153, {255, 242, 71}},  {37, 213, {255, 251, 198}},
        {123, 222, {217, 252, 255}}, {80, 222, {217, 255, 218}}, {0, 0, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "hue " << c.hue << " lum " << c.lum);
        EXPECT_TRUE(near(rgbOf(HlsToRgb(c.hue, c.lum, 240)), c.want, 0));
    }
    // No saturation: a grey of the luminance.
    EXPECT_TRUE(near(rgbOf(HlsToRgb(37, 120, 0)), {128, 128, 128}, 0));
    EXPECT_EQ(ToOpaqueArgb(HlsToRgb(37, 222, 240)), 0xFFFFFCD9u);
}

TEST(RoundHalfEven, HalvesGoToEvenNeighbour)
{
    EXPECT_EQ(RoundHalfEven(37.5), 38);
    EXPECT_EQ(RoundHalfEven(10.5), 10);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(4.4), 4);
    EXPECT_EQ(RoundHalfEven(4.6), 5);
}

TEST(GradientGeometry, BandBoundaries)
{
    struct Case {
        int h, y1, y2;
    };
    for (const Case c : {Case{100, 38, 59}, Case{28, 10, 16}, Case{20, 8, 12}, Case{156, 58, 90}}) {
        const TGradientGeometry g = PointsChange(430, c.h);
        EXPECT_EQ(g.Y1, c.y1) << "H=" << c.h;
        EXPECT_EQ(g.Y2, c.y2) << "H=" << c.h;
    }
}

TEST(GradientGeometry, PolygonsFollowTheFrameSize)
{
    const TGradientGeometry g = PointsChange(431, 101); // odd sizes: halves round down
    const int y1 = g.Y1, y2 = g.Y2;
    const std::array<QPoint, 6> band2 = {QPoint(2, 2 + y1),   QPoint(2 + 215, 2 + y1), QPoint(433, 2 + y1),
                                         QPoint(433, 2 + y2), QPoint(2 + 215, 2 + y2), QPoint(2, 2 + y2)};
    EXPECT_EQ(g.Bands[1], band2);
    EXPECT_EQ(g.Bands[2][3], QPoint(433, 103));
    EXPECT_EQ(g.EdgeRects[0], QRect(0, 1, 1, 103));
    EXPECT_EQ(g.EdgeRects[1], QRect(434, 1, 1, 103));
    EXPECT_EQ(g.EdgeRects[4], QRect(2, 103, 431, 1));
    EXPECT_EQ(g.EdgeCenters[0], QPoint(0, 2 + 50 - 2));
    EXPECT_EQ(g.EdgeCenters[3], QPoint(433, 2 + 50 - 1));
    EXPECT_EQ(g.EdgeCenters[4], QPoint(2 + 215, 103));
}

TEST(PathGradient, BlendsAlongTheBoundaryAndTowardTheCentre)
{
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    TPathGradient brush;
    brush.Points = {QPoint(0, 0), QPoint(100, 0), QPoint(100, 100), QPoint(0, 100)};
    brush.SurroundArgb = {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u};
    brush.CenterArgb = 0xFFFFFFFFu;
    brush.Center = QPointF(50, 50);
    FillPathGradient(img, brush);
    EXPECT_TRUE(near(pixel(img, 50, 50), {255, 255, 255}, 8)); // the centre colour
    EXPECT_TRUE(near(pixel(img, 0, 50), {255, 0, 0}, 8));      // left edge: red
    EXPECT_TRUE(near(pixel(img, 99, 50), {0, 0, 255}, 8));     // right edge: blue
    EXPECT_TRUE(near(pixel(img, 50, 0), {128, 0, 128}, 8));    // top middle: between them
    EXPECT_TRUE(near(pixel(img, 25, 50), {255, 128, 128}, 8)); // halfway to the left edge

    // Fewer colours than points: the last one serves the rest.
    brush.SurroundArgb = {0xFFFF0000u, 0xFF00FF00u};
    FillPathGradient(img, brush);
    EXPECT_TRUE(near(pixel(img, 99, 99), {0, 255, 0}, 8));
    EXPECT_TRUE(near(pixel(img, 0, 99), {0, 255, 0}, 8));

    // Only pixels inside the polygon and the fill rectangle are touched.
    QImage tri(50, 50, QImage::Format_RGB32);
    tri.fill(Qt::black);
    brush.Points = {QPoint(0, 0), QPoint(50, 0), QPoint(0, 50)};
    brush.Center = QPointF(10, 10);
    FillPathGradient(tri, brush, QRect(0, 0, 50, 20));
    EXPECT_TRUE(near(pixel(tri, 45, 45), {0, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(tri, 5, 30), {0, 0, 0}, 0));
    EXPECT_FALSE(near(pixel(tri, 5, 5), {0, 0, 0}, 0));
}

TEST(GradientPaint, KnownPointsOfTheBandsAndEdges)
{
    const int W = 200, H = 100;
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    const TGradientGeometry g = PointsChange(W, H);
    HueTBChange(img, g, 37);

    // Band centres carry the band's centre colour.
    EXPECT_TRUE(near(pixel(img, 2 + W / 2, 2 + g.Y1 / 2), rgbOf(HlsToRgb(37, 213, 240)), 2));
    EXPECT_TRUE(near(pixel(img, 2 + W / 2, 2 + (g.Y1 + g.Y2) / 2), rgbOf(HlsToRgb(37, 164, 240)), 2));
    // Next to a corner the corner's colour: P0 of band 1 and P3 of band 3 lie outside
    // the client area; P5 of band 1 is at the band's lower left.
    EXPECT_TRUE(near(pixel(img, 2, 2), rgbOf(HlsToRgb(37, 222, 240)), 6));
    EXPECT_TRUE(near(pixel(img, 2, 1 + g.Y1), rgbOf(HlsToRgb(37, 163, 240)), 8));
    // The outer left edge line at its centre point.
    EXPECT_TRUE(near(pixel(img, 0, g.EdgeCenters[0].y()), {192, 167, 118}, 6));
    // The inner left edge line at its centre point.
    EXPECT_TRUE(near(pixel(img, 1, g.EdgeCenters[2].y()), {255, 255, 247}, 6));
    // The top-left pixel lies outside every polygon: plain background.
    EXPECT_TRUE(near(pixel(img, 0, 0), {1, 2, 3}, 0));

    // Hue -1 paints nothing.
    QImage plain(W, H, QImage::Format_RGB32);
    plain.fill(QColor(1, 2, 3));
    HueTBChange(plain, g, -1);
    EXPECT_TRUE(near(pixel(plain, W / 2, H / 2), {1, 2, 3}, 0));
}
