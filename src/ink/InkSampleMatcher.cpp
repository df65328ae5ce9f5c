#include "ink/InkSampleMatcher.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Samples farther than this from an ink are of no interest to any decision: the
// alignment gives up on them early, which keeps many taught words cheap.
constexpr double kFarDistance = 1.2;

std::int64_t FolderStamp(const fs::path &dir)
{
    std::error_code ec;
    const auto t = fs::last_write_time(dir, ec);
    if (ec) return -1;
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

// The alignment cost of two shapes, or infinity once it cannot stay within `limit`.
double Warp(const TInkShape &a, const TInkShape &b, double limit)
{
    const int n = static_cast<int>(a.Points.size());
    const int m = static_cast<int>(b.Points.size());
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double total = limit * n;
    std::vector<double> prev(static_cast<size_t>(m), inf), cur(static_cast<size_t>(m), inf);
    auto cost = [&](int i, int j) {
        const auto &p = a.Points[static_cast<size_t>(i)];
        const auto &q = b.Points[static_cast<size_t>(j)];
        const double dx = p[0] - q[0], dy = p[1] - q[1], dc = p[2] - q[2], ds = p[3] - q[3];
        return std::sqrt(dx * dx + dy * dy + dc * dc + ds * ds);
    };
    for (int i = 0; i < n; ++i) {
        std::fill(cur.begin(), cur.end(), inf);
        const int lo = std::max(0, i - kShapeBand), hi = std::min(m - 1, i + kShapeBand);
        double rowMin = inf;
        for (int j = lo; j <= hi; ++j) {
            double best;
            if (i == 0 && j == 0) best = 0;
            else {
                best = inf;
                if (i > 0) best = std::min(best, prev[static_cast<size_t>(j)]);
                if (j > 0) best = std::min(best, cur[static_cast<size_t>(j - 1)]);
                if (i > 0 && j > 0) best = std::min(best, prev[static_cast<size_t>(j - 1)]);
            }
            const double d = best + cost(i, j);
            cur[static_cast<size_t>(j)] = d;
            rowMin = std::min(rowMin, d);
        }
        if (rowMin > total) return inf;
        std::swap(prev, cur);
    }
    return prev[static_cast<size_t>(m - 1)] / n;
}

double Distance(const TInkShape &a, const TInkShape &b, double limit)
{
    if (a.Points.empty() || b.Points.empty()) return std::numeric_limits<double>::infinity();
    const double aspect = kAspectWeight * std::fabs(a.LogAspect - b.LogAspect);
    if (aspect >= limit) return std::numeric_limits<double>::infinity();
    return aspect + Warp(a, b, limit - aspect);
}

} // namespace

TInkShape InkShape(const TInkStrokeList &strokes)
{
    TInkShape shape;
    std::vector<std::pair<double, double>> path;
    for (const TInkStroke &s : strokes)
        for (const TInkPoint &p : s.Points)
            if (path.empty() || p.X != path.back().first || p.Y != path.back().second) path.emplace_back(p.X, p.Y);
    if (path.size() < 2) return shape;
    const TInkBounds b = InkBounds(strokes);
    const double scale = std::max(b.Height(), 0.1 * b.Width());
    if (!(scale > 0)) return shape;
    std::vector<double> along(path.size(), 0.0);
    for (size_t i = 1; i < path.size(); ++i)
        along[i] = along[i - 1] + std::hypot(path[i].first - path[i - 1].first, path[i].second - path[i - 1].second);
    const double length = along.back();
    if (!(length > 0)) return shape;

    // Points spaced evenly along the path, with the direction of the segment each lies on.
    std::vector<std::array<double, 4>> pts;
    size_t seg = 1;
    for (int k = 0; k < kShapePoints; ++k) {
        const double at = length * k / (kShapePoints - 1);
        while (seg + 1 < path.size() && along[seg] < at) ++seg;
        const double segLen = along[seg] - along[seg - 1];
        const double f = segLen > 0 ? std::clamp((at - along[seg - 1]) / segLen, 0.0, 1.0) : 0.0;
        const double dx = path[seg].first - path[seg - 1].first, dy = path[seg].second - path[seg - 1].second;
        const double d = std::hypot(dx, dy);
        pts.push_back(
            {path[seg - 1].first + f * dx, path[seg - 1].second + f * dy, d > 0 ? dx / d : 1.0, d > 0 ? dy / d : 0.0});
    }
    double cx = 0, cy = 0;
    for (const auto &p : pts) {
        cx += p[0];
        cy += p[1];
    }
    cx /= kShapePoints;
    cy /= kShapePoints;
    for (const auto &p : pts)
        shape.Points.push_back({static_cast<float>((p[0] - cx) / scale), static_cast<float>((p[1] - cy) / scale),
                                static_cast<float>(p[2]), static_cast<float>(p[3])});
    const double floor = 1e-3 * std::max(b.Width(), b.Height());
    shape.LogAspect = std::log((b.Width() + floor) / (b.Height() + floor));
    return shape;
}

double ShapeDistance(const TInkShape &a, const TInkShape &b)
{
    return Distance(a, b, std::numeric_limits<double>::infinity());
}

TTaughtInk::TTaughtInk(std::string folder) : FStore(std::move(folder)) {}

void TTaughtInk::Refresh(const TInkSampleSkipReport &skipped)
{
    // The folders as they are now, read outside the lock; then swapped in.
    std::map<std::string, std::int64_t> stamps;
    std::error_code ec;
    for (fs::directory_iterator it(FStore.Folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string key = it->path().filename().string();
        if (!TInkSampleStore::WordOfKey(key).empty()) stamps[key] = FolderStamp(it->path());
    }
    std::map<std::string, TWord> changed;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (auto it = FWords.begin(); it != FWords.end();)
            it = stamps.count(it->first) == 0 ? FWords.erase(it) : std::next(it);
        for (const auto &[key, stamp] : stamps) {
            const auto it = FWords.find(key);
            if (it == FWords.end() || it->second.Stamp != stamp) changed[key].Stamp = stamp;
        }
    }
    if (changed.empty()) return;
    for (auto &[key, word] : changed) {
        word.Word = TInkSampleStore::WordOfKey(key);
        for (const TInkSample &s : FStore.Read(word.Word, skipped)) {
            TInkShape shape = InkShape(s.Strokes);
            if (!shape.Points.empty()) word.Shapes.push_back(std::move(shape));
        }
    }
    std::lock_guard<std::mutex> lock(FMutex);
    for (auto &[key, word] : changed) {
        if (word.Shapes.empty()) FWords.erase(key);
        else FWords[key] = std::move(word);
    }
}

std::vector<TTaughtMatch> TTaughtInk::Nearest(const TInkStrokeList &strokes) const
{
    std::vector<TTaughtMatch> matches;
    const TInkShape ink = InkShape(strokes);
    if (ink.Points.empty()) return matches;
    std::lock_guard<std::mutex> lock(FMutex);
    for (const auto &[key, word] : FWords) {
        double best = std::numeric_limits<double>::infinity();
        for (const TInkShape &s : word.Shapes) best = std::min(best, Distance(ink, s, std::min(best, kFarDistance)));
        matches.push_back({word.Word, best});
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const TTaughtMatch &a, const TTaughtMatch &b) { return a.Distance < b.Distance; });
    return matches;
}

size_t TTaughtInk::WordCount() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FWords.size();
}

size_t TTaughtInk::SampleCount() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    size_t n = 0;
    for (const auto &[key, word] : FWords) n += word.Shapes.size();
    return n;
}
