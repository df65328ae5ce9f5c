#pragma once
// Per-point features of a word's ink for the trajectory network, computed exactly as the
// trainer computes them (tools/inkmodel/features.py; change both together):
//  1. the points of all strokes; strokes without points dropped;
//  2. ink height H = max(y range, 0.1 * x range, 1e-3);
//  3. each stroke smoothed by a 3-point moving average (ends kept);
//  4. each stroke resampled at even arc length, step S = H / 25: its first point, then a
//     point every S along the polyline;
//  5. for each resampled point p_i of the word, d_i = p_i - p_{i-1} (d_0 = 0):
//     dx/S and dy/S clipped to [-10, 10]; pen (1 on a stroke's first point); direction
//     (cos, sin) of d_i, (1, 0) when |d_i| < 1e-9 S; turn (cos, sin) from d_{i-1} to d_i,
//     (1, 0) on a stroke's first two points; (y - (ymin + ymax) / 2) / H.
// Geometry is computed in double precision, the result is float. Points with coordinates
// that are not finite numbers are left out.
#include "ink/InkTypes.h"

#include <cstddef>
#include <vector>

constexpr int kTrajectoryFeatures = 8;

struct TTrajectoryFeatures {
    int Points = 0;
    std::vector<float> Values; // Points rows of kTrajectoryFeatures, row-major
    float At(int point, int feature) const
    {
        return Values[static_cast<std::size_t>(point) * kTrajectoryFeatures + static_cast<std::size_t>(feature)];
    }
};

TTrajectoryFeatures TrajectoryFeatures(const TInkStrokeList &strokes);
