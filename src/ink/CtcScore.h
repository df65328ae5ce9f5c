#pragma once
// Scoring words against a recognizer's per-timestep letter probabilities the way such
// models are trained (connectionist temporal classification, CTC): the probability of
// a word is the sum over all alignments of its letters, with blanks between, to the
// timesteps.
#include <string>
#include <vector>

// Probabilities per timestep over a fixed alphabet: index 0 is the blank, 1..26 a..z
// (letter case folded), 27..36 the digits 0..9.
class TCtcMatrix {
public:
    static constexpr int kSymbols = 37;
    TCtcMatrix() = default;
    // `probs` holds steps * kSymbols values; missing mass is floored so no path is impossible.
    TCtcMatrix(const float *probs, int steps);
    int Steps() const { return FSteps; }
    // log probability at a timestep
    float LogP(int step, int symbol) const { return FLog[static_cast<size_t>(step * kSymbols + symbol)]; }
    // The best-path reading: the most probable symbol per step, repeats merged, blanks dropped.
    std::string BestPath() const;
    // The log probability of the word (letters and digits only, any case); a very low
    // value for a word with other characters or longer than the timesteps allow. The
    // empty word is the blank at every step.
    double WordLogProb(const std::string &word) const;

private:
    int FSteps = 0;
    std::vector<float> FLog;
    std::vector<float> FProb;
};

// Symbol index of a character, -1 for characters outside the alphabet.
int CtcSymbolOf(char c);
