#include "GradientPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

double RoundHalfEven(double v)
{
    const double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
    return r;
}

namespace {

constexpr double kHlsMax = 240.0;

double hueToChannel(double m1, double m2, double h)
{
    if (h < 0) h += kHlsMax;
    if (h > kHlsMax) h -= kHlsMax;
    double v;
    if (h < kHlsMax / 6) v = m1 + ((m2 - m1) * h + kHlsMax / 12) / (kHlsMax / 6);
    else if (h < kHlsMax / 2) v = m2;
    else if (h < kHlsMax * 2 / 3) v = m1 + ((m2 - m1) * (kHlsMax * 2 / 3 - h) + kHlsMax / 12) / (kHlsMax / 6);
    else v = m1;
    return RoundHalfEven(v);
}

int toByte(double v) { return v > 255.0 ? 255 : static_cast<int>(RoundHalfEven(v)); }

} // namespace

TColorRef HlsToRgb(int hue, int luminance, int saturation)
{
    const double h = hue, l = luminance, s = saturation;
    double r, g, b;
    if (saturation == 0) {
        r = g = b = l * 255.0 / kHlsMax;
    } else {
        const double m2 =
            l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
        const double m1 = 2 * l - m2;
        r = (hueToChannel(m1, m2, h + kHlsMax / 3) * 255.0 + kHlsMax / 2) / kHlsMax;
        g = (hueToChannel(m1, m2, h) * 255.0 + kHlsMax / 2) / kHlsMax;
        b = (hueToChannel(m1, m2, h - kHlsMax / 3) * 255.0 + kHlsMax / 2) / kHlsMax;
    }
    return MakeColorRef(toByte(r), toByte(g), toByte(b));
}

std::uint32_t ToOpaqueArgb(TColorRef rgb)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(rgb)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(rgb)) << 8) | static_cast<std::uint32_t>(BlueOf(rgb));
}

namespace {

QPointF centroid(const std::vector<QPoint> &pts)
{
    // Area centroid; falls back to the mean of the points for a degenerate polygon.
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPoint &p = pts[i], &q = pts[(i + 1) % pts.size()];
        const double cross = double(p.x()) * q.y() - double(q.x()) * p.y();
        a += cross;
        cx += (p.x() + q.x()) * cross;
        cy += (p.y() + q.y()) * cross;
    }
    if (std::fabs(a) < 1e-9) {
        double mx = 0, my = 0;
        for (const QPoint &p : pts) mx += p.x(), my += p.y();
        return pts.empty() ? QPointF() : QPointF(mx / pts.size(), my / pts.size());
    }
    return QPointF(cx / (3 * a), cy / (3 * a));
}

bool insideEvenOdd(const std::vector<QPoint> &pts, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const double xi = pts[i].x(), yi = pts[i].y(), xj = pts[j].x(), yj = pts[j].y();
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

std::uint32_t lerpArgb(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        const auto c = static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t));
        out |= std::min<std::uint32_t>(c, 255u) << shift;
    }
    return out;
}

} // namespace

void FillPathGradient(QImage &image, const TPathGradient &brush)
{
    if (brush.Points.empty()) return;
    int minX = brush.Points[0].x(), maxX = minX, minY = brush.Points[0].y(), maxY = minY;
    for (const QPoint &p : brush.Points) {
        minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
    }
    FillPathGradient(image, brush, QRect(QPoint(minX, minY), QPoint(maxX - 1, maxY - 1)));
}

void FillPathGradient(QImage &image, const TPathGradient &brush, const QRect &fill)
{
    const auto &pts = brush.Points;
    if (pts.size() < 3 || brush.SurroundArgb.empty()) return;
    const QRect area = fill.intersected(image.rect());
    if (area.isEmpty()) return;

    std::vector<std::uint32_t> colours(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) colours[i] = brush.SurroundArgb[std::min(i, brush.SurroundArgb.size() - 1)];
    const double cx = brush.Center.x(), cy = brush.Center.y();

    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        // Pixel centres sit on integer coordinates, as in the design's renderer.
        const double py = y;
        for (int x = area.left(); x <= area.right(); ++x) {
            const double px = x;
            if (!insideEvenOdd(pts, px, py)) continue;
            // The ray from the centre through the pixel meets the boundary at centre +
            // u * (pixel - centre); the nearest meeting beyond the centre gives the
            // boundary colour, and 1/u is how far the pixel lies towards it.
            const double dx = px - cx, dy = py - cy;
            double bestU = std::numeric_limits<double>::infinity();
            std::uint32_t boundary = colours[0];
            if (dx != 0 || dy != 0) {
                for (size_t i = 0; i < pts.size(); ++i) {
                    const size_t j = (i + 1) % pts.size();
                    const double ax = pts[i].x(), ay = pts[i].y();
                    const double ex = pts[j].x() - ax, ey = pts[j].y() - ay;
                    const double den = dx * ey - dy * ex;
                    if (std::fabs(den) < 1e-12) continue;
                    const double wx = ax - cx, wy = ay - cy;
                    const double u = (wx * ey - wy * ex) / den;
                    const double s = (wx * dy - wy * dx) / den;
                    if (u <= 1e-9 || s < -1e-9 || s > 1 + 1e-9 || u >= bestU) continue;
                    bestU = u;
                    boundary = lerpArgb(colours[i], colours[j], std::clamp(s, 0.0, 1.0));
                }
            }
            const double t = std::isinf(bestU) ? 0.0 : std::clamp(1.0 / bestU, 0.0, 1.0);
            line[x] = lerpArgb(brush.CenterArgb, boundary, t);
        }
    }
}

TGradientGeometry PointsChange(int w, int h)
{
    TGradientGeometry g;
    g.W = w, g.H = h;
    const int OX = g.OX, OY = g.OY;
    g.Y1 = static_cast<int>(RoundHalfEven(h * 0.375));
    g.Y2 = g.Y1 + static_cast<int>(RoundHalfEven(h * 0.20833));
    const int bounds[4] = {0, g.Y1, g.Y2, h};
    for (int i = 0; i < 3; ++i) {
        const int t = bounds[i], b = bounds[i + 1];
        g.Bands[i] = {QPoint(OX, OY + t),     QPoint(OX + w / 2, OY + t), QPoint(OX + w, OY + t),
                      QPoint(OX + w, OY + b), QPoint(OX + w / 2, OY + b), QPoint(OX, OY + b)};
    }
    g.Edges[0] = {QPoint(OX - 2, OY - 1), QPoint(OX - 1, OY - 1), QPoint(OX - 1, OY + h + 1),
                  QPoint(OX - 2, OY + h + 1)};
    g.Edges[1] = {QPoint(OX + w + 1, OY - 1), QPoint(OX + w + 2, OY - 1), QPoint(OX + w + 2, OY + h + 1),
                  QPoint(OX + w + 1, OY + h + 1)};
    g.Edges[2] = {QPoint(OX - 1, OY), QPoint(OX, OY), QPoint(OX, OY + h), QPoint(OX - 1, OY + h)};
    g.Edges[3] = {QPoint(OX + w, OY), QPoint(OX + w + 1, OY), QPoint(OX + w + 1, OY + h), QPoint(OX + w, OY + h)};
    g.Edges[4] = {QPoint(OX, OY + h), QPoint(OX + w, OY + h), QPoint(OX + w, OY + h + 1), QPoint(OX, OY + h + 1)};
    g.EdgeRects = {QRect(OX - 2, OY - 1, 1, h + 2), QRect(OX + w + 1, OY - 1, 1, h + 2), QRect(OX - 1, OY, 1, h),
                   QRect(OX + w, OY, 1, h), QRect(OX, OY + h, w, 1)};
    g.EdgeCenters = {QPoint(OX - 2, OY + h / 2 - 2), QPoint(OX + w + 1, OY + h / 2 - 2), QPoint(OX - 1, OY + h / 2 - 1),
                     QPoint(OX + w, OY + h / 2 - 1), QPoint(OX + w / 2, OY + h)};
    return g;
}

namespace {

// Luminances of the band colours: P0 to P5, then the centre.
constexpr int kBandLuminance[3][7] = {
    {222, 227, 222, 163, 175, 163, 213},
    {153, 167, 153, 152, 165, 152, 164},
    {153, 166, 153, 190, 201, 190, 184},
};

constexpr std::uint32_t argb(int r, int g, int b)
{
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

struct TEdgeColours {
    std::uint32_t First, Second, Centre;
};
constexpr TEdgeColours kEdgeColours[5] = {
    {argb(221, 207, 155), argb(225, 216, 189), argb(192, 167, 118)},
    {argb(221, 207, 155), argb(225, 216, 189), argb(192, 167, 118)},
    {argb(255, 255, 247), argb(255, 243, 94), argb(255, 255, 247)},
    {argb(255, 255, 247), argb(255, 243, 94), argb(255, 255, 247)},
    {argb(255, 247, 146), argb(255, 247, 146), argb(255, 254, 245)},
};

} // namespace

void HueTBChange(QImage &image, const TGradientGeometry &g, int hue)
{
    if (hue == -1) return;
    for (int band = 0; band < 3; ++band) {
        TPathGradient brush;
        brush.Points.assign(g.Bands[band].begin(), g.Bands[band].end());
        for (int i = 0; i < 6; ++i)
            brush.SurroundArgb.push_back(ToOpaqueArgb(HlsToRgb(hue, kBandLuminance[band][i], 240)));
        brush.CenterArgb = ToOpaqueArgb(HlsToRgb(hue, kBandLuminance[band][6], 240));
        brush.Center = centroid(brush.Points);
        FillPathGradient(image, brush);
    }
    for (int edge = 0; edge < 5; ++edge) {
        TPathGradient brush;
        brush.Points.assign(g.Edges[edge].begin(), g.Edges[edge].end());
        brush.SurroundArgb = {kEdgeColours[edge].First, kEdgeColours[edge].Second};
        brush.CenterArgb = kEdgeColours[edge].Centre;
        brush.Center = g.EdgeCenters[edge];
        FillPathGradient(image, brush, g.EdgeRects[edge]);
    }
}

namespace {

double channelLinear(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(QRgb c)
{
    return 0.2126 * channelLinear(qRed(c)) + 0.7152 * channelLinear(qGreen(c)) + 0.0722 * channelLinear(qBlue(c));
}

double contrastOf(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    return contrastOf(relativeLuminance(a.rgb()), relativeLuminance(b.rgb()));
}

QColor ReadableInkOn(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    double worstOnBlack = 21, worstOnWhite = 21;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const double l = relativeLuminance(image.pixel(x, y));
            worstOnBlack = std::min(worstOnBlack, contrastOf(l, 0.0));
            worstOnWhite = std::min(worstOnWhite, contrastOf(l, 1.0));
        }
    }
    return worstOnWhite > worstOnBlack ? QColor(Qt::white) : QColor(Qt::black);
}
