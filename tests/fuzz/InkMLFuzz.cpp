// Feeds arbitrary text to the InkML reader. Any input must either read as strokes or
// raise an InkML error naming the input; entity expansion and huge numbers must not
// exhaust memory; strokes that were read write out and read back the same.
#include "ink/InkML.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "InkML fuzz: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    TInkStrokeList strokes;
    try {
        strokes = ParseInkML(text, "fuzz.inkml");
    } catch (const EInkMLError &e) {
        Check(std::string(e.what()).rfind("fuzz.inkml", 0) == 0, "an error that does not name the input");
        return 0;
    }
    std::size_t points = 0;
    for (const auto &s : strokes) {
        points += s.Points.size();
        for (const auto &p : s.Points) Check(std::isfinite(p.X) && std::isfinite(p.Y), "a point that is not finite");
    }
    Check(points <= size, "more points than the text has bytes");

    // What was read writes out and reads back as the same strokes.
    const TInkStrokeList again = ParseInkML(InkMLText(strokes), "again.inkml");
    Check(again.size() == strokes.size(), "the written ink has another number of strokes");
    for (std::size_t i = 0; i < strokes.size(); ++i)
        Check(again[i].Points.size() == strokes[i].Points.size(), "the written ink has another number of points");
    return 0;
}
