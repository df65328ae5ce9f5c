#pragma once
// Matching ink against the user's taught samples (InkSampleStore.h).
//
// An ink's shape: kShapePoints points spaced evenly along its path (the strokes joined in
// writing order), centred on their mean and divided by the ink's height, each with the
// cosine and sine of the path's direction there. Two shapes are as far apart as the mean
// cost of the best alignment of their points (dynamic time warping within a band of
// kShapeBand points), plus kAspectWeight times the difference of their log width-to-height
// ratios. A word's distance to an ink is that of its nearest sample.
//
// Distances of a writer's own samples of a word lie mostly below 0.5; an ink of another
// word rarely comes closer than 0.45 to any sample (tools/inkmodel/NOTES.md). The
// recognizer decides with these and with what its engines read (TInkRecognizer.h).
#include "ink/InkSampleStore.h"
#include "ink/InkTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

inline constexpr int kShapePoints = 64;
inline constexpr int kShapeBand = 12;
inline constexpr double kAspectWeight = 0.3;

struct TInkShape {
    std::vector<std::array<float, 4>> Points; // x, y, cos, sin; empty for ink without extent
    double LogAspect = 0;                     // log(width / height)
};

TInkShape InkShape(const TInkStrokeList &strokes);
// Infinite when either shape is empty.
double ShapeDistance(const TInkShape &a, const TInkShape &b);

struct TTaughtMatch {
    std::string Word; // lower case
    double Distance = 0;
};

// The taught words of one store folder, held in memory as shapes. Refresh reads again
// only the word folders that changed, so samples kept by another process count at the
// next refresh. Safe to use from several threads.
class TTaughtInk {
public:
    explicit TTaughtInk(std::string folder);
    const std::string &Folder() const { return FStore.Folder(); }

    // Reads new and changed word folders and forgets removed ones. Damaged sample files
    // are reported to `skipped` (each once, until its folder changes again).
    void Refresh(const TInkSampleSkipReport &skipped = {});
    // The taught words by their distance to the ink, nearest first; empty when nothing is
    // taught or the ink has no extent.
    std::vector<TTaughtMatch> Nearest(const TInkStrokeList &strokes) const;
    size_t WordCount() const;
    size_t SampleCount() const;

private:
    struct TWord {
        std::string Word;
        std::int64_t Stamp = 0; // the folder's modification time, nanoseconds
        std::vector<TInkShape> Shapes;
    };
    TInkSampleStore FStore;
    mutable std::mutex FMutex;
    std::map<std::string, TWord> FWords; // by word key
};
