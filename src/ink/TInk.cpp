#include "ink/TInk.h"

#include "ink/TInkRecognizers.h"

#include <algorithm>

namespace {
// How long Recognize waits for an engine that is still loading.
constexpr int kEngineWaitMs = 5000;
} // namespace

std::string TInkStrokes::Recognize() const { return Recognize(FLists); }

std::string TInkStrokes::Recognize(const TWordLists &lists) const { return Read(lists).Word; }

TInkReading TInkStrokes::Read(const TWordLists &lists) const
{
    TInkRecognizers &r = FRecognizers != nullptr ? *FRecognizers : DefaultInkRecognizers();
    if (FStrokes.empty()) return {};
    if (IsInkTap(FStrokes)) return {".", {}};
    return r.Read(FStrokes, lists, "default", kEngineWaitMs);
}

TInk::TInk(TInkRecognizers *recognizers) : FRecognizers(recognizers) {}

TInkStrokes TInk::Strokes() const
{
    TInkStrokes s;
    s.FStrokes = FStrokes;
    s.FIds = FIds;
    s.FRecognizers = FRecognizers;
    s.FLists = FLists;
    return s;
}

void TInk::DeleteStrokes(const TInkStrokes &strokes)
{
    bool changed = false;
    for (std::uint64_t id : strokes.FIds) {
        auto it = std::find(FIds.begin(), FIds.end(), id);
        if (it == FIds.end()) continue;
        const auto i = it - FIds.begin();
        FIds.erase(it);
        FStrokes.erase(FStrokes.begin() + i);
        changed = true;
    }
    if (changed && OnChange) OnChange();
}

void TInk::AddStroke(TInkStroke stroke)
{
    FStrokes.push_back(std::move(stroke));
    FIds.push_back(FNextId++);
    if (OnChange) OnChange();
}

void TInk::Clear()
{
    FStrokes.clear();
    FIds.clear();
    if (OnChange) OnChange();
}
