#pragma once
// A handwriting recognizer engine. Engines read whole words of Latin letters and digits
// from ink and can be combined: each gives its own unconstrained reading and a score for
// any word it is asked about, and the recognizer (TInkRecognizer) adds the scores of all
// engines to choose among the words of the caller's lists.
#include "ink/InkTypes.h"

#include <memory>
#include <string>
#include <vector>

class TWordIndex;

// What one engine read from one piece of ink.
class IInkEvidence {
public:
    virtual ~IInkEvidence() = default;
    // The engine's own reading, without any word list (may be empty).
    virtual std::string RawText() const = 0;
    // Log-likelihood of a word (letters and digits, any case) given the ink; comparable
    // between words for the same ink, summed across engines.
    virtual double Score(const std::string &word) const = 0;
    // Listed words that this engine finds plausible (close to what it read).
    virtual std::vector<std::string> Propose(const TWordIndex &index) const = 0;
    // The score of the engine's best unconstrained reading: how well "whatever the ink
    // says" fits, against which a chosen word's fit is measured.
    virtual double OwnScore() const { return Score(RawText()); }
};

class IInkRecognizerEngine {
public:
    virtual ~IInkRecognizerEngine() = default;
    virtual std::string Name() const = 0;
    // True when the engine's code and data are present here (cheap; starts nothing).
    virtual bool Available() const = 0;
    // Loads the engine (may take a while); false with a message on failure. Called once,
    // possibly on a background thread; Read is called only after it succeeded.
    virtual bool Start(std::string &error) = 0;
    // Reads one word of ink. Throws std::runtime_error on an engine failure. Not
    // thread-safe: one call at a time.
    virtual std::unique_ptr<IInkEvidence> Read(const TInkStrokeList &strokes) = 0;
};
