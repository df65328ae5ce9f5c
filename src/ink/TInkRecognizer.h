#pragma once
// The recognizer: one or more engines combined. Every engine reads the ink; listed words
// are scored by the sum of the engines' scores; the best listed word is taken unless an
// engine's own reading, in none of the lists, scores clearly better (a program name
// written clearly). Words bound to session-ending commands are produced only when every
// engine's own reading is that word.
#include "ink/IInkRecognizerEngine.h"
#include "ink/InkWordLists.h"

#include <memory>
#include <string>
#include <vector>

struct TRecognizerTuning {
    // How much better (log-likelihood) an unlisted reading must score than the best
    // listed word to be taken instead. Tuned on the validation ink (bench/): lower values
    // let misread listed words through as unlisted readings, higher ones lose clearly
    // written program names.
    double UnlistedMargin = 8.0;
    // Score bonus for the caller's command words over common words; above about 1 it
    // starts to turn ordinary words into commands.
    double CommandBonus = 0.5;
};

class TInkRecognizer {
public:
    explicit TInkRecognizer(std::string name) : FName(std::move(name)) {}
    const std::string &Name() const { return FName; }
    // Engines are borrowed; they must be started before Recognize is called.
    void AddEngine(IInkRecognizerEngine *engine) { FEngines.push_back(engine); }
    const std::vector<IInkRecognizerEngine *> &Engines() const { return FEngines; }
    TRecognizerTuning Tuning;

    // The word read from the ink with the given lists: "." for a tap, "" for no ink or
    // nothing recognized. Throws std::runtime_error when an engine fails.
    std::string Recognize(const TInkStrokeList &strokes, const TWordLists &lists) const;

private:
    std::string FName;
    std::vector<IInkRecognizerEngine *> FEngines;
};
