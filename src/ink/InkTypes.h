#pragma once
// Plain ink data: points with time stamps and optional pen pressure, grouped in strokes.
#include <cstdint>
#include <vector>

struct TInkPoint {
    double X = 0;
    double Y = 0;
    std::int64_t T = 0;     // milliseconds from the first pen-down of the ink
    float Pressure = -1.0f; // 0..1 where the device reports it, -1 otherwise
};

// One pen-down to pen-up trace, points in writing order.
struct TInkStroke {
    std::vector<TInkPoint> Points;
};

using TInkStrokeList = std::vector<TInkStroke>;

// Bounding box of all points; empty ink gives all zeros.
struct TInkBounds {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
};
TInkBounds InkBounds(const TInkStrokeList &strokes);

// True when the ink is only a tap: no more than a few points and no extent beyond a
// few pixels. A tap is read as "." so that callers ignore it.
bool IsInkTap(const TInkStrokeList &strokes);
