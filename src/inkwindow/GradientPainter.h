#pragma once
// The ink window's banded colour gradient and its edge lines, painted by a
// small path-gradient rasterizer of our own into a QImage.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double v);

// A Windows-style colour value: red in the lowest byte, then green, then blue.
using TColorRef = std::uint32_t;
inline int RedOf(TColorRef c) { return static_cast<int>(c & 0xFF); }
inline int GreenOf(TColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int BlueOf(TColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
inline TColorRef MakeColorRef(int r, int g, int b)
{
    return static_cast<TColorRef>(r) | (static_cast<TColorRef>(g) << 8) | (static_cast<TColorRef>(b) << 16);
}

// The classic HLS to RGB conversion on a 0 to 240 scale.
TColorRef HlsToRgb(int hue, int luminance, int saturation);
// Alpha 255 in the highest byte, then red, green and blue.
std::uint32_t ToOpaqueArgb(TColorRef rgb);

// One polygon filled with a path gradient: a centre colour at a centre point and one
// surround colour per polygon point (the last given colour serves any further points).
struct TPathGradient {
    std::vector<QPoint> Points;
    std::vector<std::uint32_t> SurroundArgb;
    std::uint32_t CenterArgb = 0xFF000000u;
    QPointF Center; // the polygon's centroid unless set otherwise
};

// Fills `fill` (clipped to the image) with the brush: pixels whose centres (at integer
// coordinates; left and top edges included, right and bottom excluded) lie inside the
// brush's polygon (alternate fill rule) get the colour of the gradient there; colours
// blend linearly along the boundary between neighbouring points and from the centre to
// the boundary.
void FillPathGradient(QImage &image, const TPathGradient &brush, const QRect &fill);
void FillPathGradient(QImage &image, const TPathGradient &brush);

// The gradient's figure for a window whose outer (frame) size is W by H.
struct TGradientGeometry {
    int W = 0, H = 0;
    int OX = 2, OY = 2;
    int Y1 = 0, Y2 = 0;
    std::array<std::array<QPoint, 6>, 3> Bands;
    std::array<std::array<QPoint, 4>, 5> Edges;
    std::array<QRect, 5> EdgeRects;
    std::array<QPoint, 5> EdgeCenters;
};

TGradientGeometry PointsChange(int w, int h);

// Paints the bands and edges for `hue` over the image (client coordinates). A hue of -1
// paints nothing.
void HueTBChange(QImage &image, const TGradientGeometry &g, int hue);

// The contrast ratio of two colours, 1 to 21, from their relative luminance (sRGB).
double ContrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever has the higher lowest contrast against the pixels of `area`
// in the image: the colour for text and glyphs drawn over that part of the gradient
// (dark on light bands, light on dark ones). Black for an empty area.
QColor ReadableInkOn(const QImage &image, const QRect &area);
