#include "ink/engines/trajectory/TrajectoryFeatures.h"

#include "ink/engines/trajectory/VectorState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kStepsPerHeight = 25.0;

struct TPt {
    double X, Y;
};

// The length of the vector (x, y), rounded as Python's math.hypot rounds it (correctly
// rounded, where the C library's hypot may be one unit in the last place off), so that
// resampling takes the same decisions as the trainer's.
double TrajectoryHypot(double x, double y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    if (x < y) std::swap(x, y);
    if (std::isinf(x)) return x;
    if (std::isnan(x) || std::isnan(y)) return std::nan("");
    if (x == 0) return 0;
    // Scale by a power of two (exact) so that squares neither overflow nor underflow,
    // square and add with the rounding errors kept (fma gives them exactly), then correct
    // the square root once by Newton's step on the exact residual.
    int e = 0;
    std::frexp(x, &e);
    if (e < -1000) return std::hypot(x, y); // subnormal lengths: no ink is that small
    const double scale = std::ldexp(1.0, -e);
    x *= scale;
    y *= scale;
    const double xx = x * x, xxErr = std::fma(x, x, -xx);
    const double yy = y * y, yyErr = std::fma(y, y, -yy);
    const double sum = xx + yy;
    const double sumErr = (xx - sum) + yy; // exact: xx >= yy
    const double low = sumErr + (xxErr + yyErr);
    double h = std::sqrt(sum + low);
    const double hh = h * h, hhErr = std::fma(h, h, -hh);
    const double residual = ((sum - hh) - hhErr) + low;
    h += residual / (2.0 * h);
    return h / scale;
}

std::vector<TPt> Smoothed(const std::vector<TPt> &pts)
{
    if (pts.size() < 3) return pts;
    std::vector<TPt> out;
    out.reserve(pts.size());
    out.push_back(pts.front());
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        out.push_back({(pts[i - 1].X + pts[i].X + pts[i + 1].X) / 3.0, (pts[i - 1].Y + pts[i].Y + pts[i + 1].Y) / 3.0});
    out.push_back(pts.back());
    return out;
}

std::vector<TPt> Resampled(const std::vector<TPt> &pts, double step)
{
    std::vector<TPt> out{pts.front()};
    out.reserve(pts.size() * 2);
    ClearUpperVectorState();
    double need = step; // distance still to go until the next point
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const TPt a = pts[i], b = pts[i + 1];
        const double seg = TrajectoryHypot(b.X - a.X, b.Y - a.Y);
        double pos = 0.0;
        while (seg - pos >= need) {
            pos += need;
            const double t = pos / seg;
            out.push_back({a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t});
            need = step;
        }
        need -= seg - pos;
    }
    return out;
}

double Clip10(double v) { return std::min(10.0, std::max(-10.0, v)); }

} // namespace

TTrajectoryFeatures TrajectoryFeatures(const TInkStrokeList &strokes)
{
    std::vector<std::vector<TPt>> ink;
    for (const TInkStroke &s : strokes) {
        std::vector<TPt> pts;
        pts.reserve(s.Points.size());
        for (const TInkPoint &p : s.Points)
            if (std::isfinite(p.X) && std::isfinite(p.Y)) pts.push_back({p.X, p.Y});
        if (!pts.empty()) ink.push_back(std::move(pts));
    }
    TTrajectoryFeatures out;
    if (ink.empty()) return out;

    double xmin = ink[0][0].X, xmax = xmin, ymin = ink[0][0].Y, ymax = ymin;
    for (const auto &s : ink)
        for (const TPt &p : s) {
            xmin = std::min(xmin, p.X);
            xmax = std::max(xmax, p.X);
            ymin = std::min(ymin, p.Y);
            ymax = std::max(ymax, p.Y);
        }
    ClearUpperVectorState();
    const double height = std::max({ymax - ymin, 0.1 * (xmax - xmin), 1e-3});
    const double step = height / kStepsPerHeight;
    const double yc = (ymin + ymax) / 2.0;

    bool havePrev = false;
    TPt prev{0, 0};
    double prevC = 0, prevS = 0;
    for (const auto &s : ink) {
        const std::vector<TPt> pts = Resampled(Smoothed(s), step);
        ClearUpperVectorState();
        for (size_t k = 0; k < pts.size(); ++k) {
            const TPt p = pts[k];
            double dx = 0.0, dy = 0.0;
            if (havePrev) {
                dx = p.X - prev.X;
                dy = p.Y - prev.Y;
            }
            const double n = TrajectoryHypot(dx, dy);
            double c = 1.0, si = 0.0;
            if (!(n < 1e-9 * step)) {
                c = dx / n;
                si = dy / n;
            }
            double tc = 1.0, ts = 0.0;
            if (k >= 2) {
                tc = c * prevC + si * prevS;
                ts = prevC * si - prevS * c;
            }
            const double row[kTrajectoryFeatures] = {
                Clip10(dx / step), Clip10(dy / step), k == 0 ? 1.0 : 0.0, c, si, tc, ts, (p.Y - yc) / height};
            for (double v : row) out.Values.push_back(static_cast<float>(v));
            ++out.Points;
            prev = p;
            havePrev = true;
            prevC = c;
            prevS = si;
        }
    }
    return out;
}
