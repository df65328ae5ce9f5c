#pragma once
// The ink object: the strokes collected since the last clearing.
//   TInkStrokes s = collector.Ink().Strokes();   // a snapshot of all strokes
//   std::string word = s.Recognize();             // recognized by the default recognizer
//   collector.Ink().DeleteStrokes(s);             // removes exactly those strokes
// Strokes added after the snapshot was taken stay in the ink.
#include "ink/InkTypes.h"
#include "ink/InkWordLists.h"
#include "ink/TInkRecognizer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TInkRecognizers;

// A collection of strokes taken from an ink.
class TInkStrokes {
public:
    int Count() const { return static_cast<int>(FStrokes.size()); }
    const TInkStrokeList &Items() const { return FStrokes; }
    // The text recognized from all strokes by the default recognizer, with the word lists
    // of the ink the strokes came from. Waits, within a bound, for an engine that is still
    // loading. "." for a tap, "" for no strokes. Throws std::runtime_error on failure
    // (no engine, engine not ready in time, engine error).
    std::string Recognize() const;
    // The same with other word lists.
    std::string Recognize(const TWordLists &lists) const;
    // The same with the next readings (TInkRecognizer.h).
    TInkReading Read(const TWordLists &lists) const;

private:
    friend class TInk;
    TInkStrokeList FStrokes;
    std::vector<std::uint64_t> FIds;
    TInkRecognizers *FRecognizers = nullptr;
    TWordLists FLists;
};

class TInk {
public:
    // `recognizers` (borrowed) is used by the strokes' Recognize; the program's collection
    // by default.
    explicit TInk(TInkRecognizers *recognizers = nullptr);

    TInkStrokes Strokes() const;
    // Removes the given strokes (those of a snapshot from Strokes()) from the ink.
    void DeleteStrokes(const TInkStrokes &strokes);
    void AddStroke(TInkStroke stroke);
    void Clear();
    int StrokeCount() const { return static_cast<int>(FStrokes.size()); }
    const TInkStrokeList &StrokeList() const { return FStrokes; }

    // The word lists that Recognize of this ink's strokes uses (the common words only by
    // default; a window that runs words sets its command words).
    void SetWordLists(TWordLists lists) { FLists = std::move(lists); }
    const TWordLists &WordLists() const { return FLists; }

    // Called after every change (for repainting).
    std::function<void()> OnChange;

private:
    TInkRecognizers *FRecognizers;
    TInkStrokeList FStrokes;
    std::vector<std::uint64_t> FIds;
    std::uint64_t FNextId = 1;
    TWordLists FLists;
};
