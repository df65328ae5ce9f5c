#include "ink/CtcScore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kImpossible = -1e9;

} // namespace

int CtcSymbolOf(char c)
{
    if (c >= 'a' && c <= 'z') return 1 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
    if (c >= '0' && c <= '9') return 27 + (c - '0');
    return -1;
}

TCtcMatrix::TCtcMatrix(const float *probs, int steps)
    : FSteps(steps),
      FLog(static_cast<size_t>(steps) * kSymbols),
      FProb(static_cast<size_t>(steps) * kSymbols)
{
    // Probabilities below the floor were not reported by the engine; give them a small
    // shared value so that one unreported letter costs a lot but does not rule a word out.
    constexpr float kFloor = 2e-4f;
    for (size_t i = 0; i < FLog.size(); ++i) {
        FProb[i] = std::max(probs[i], kFloor);
        FLog[i] = std::log(FProb[i]);
    }
}

std::string TCtcMatrix::BestPath() const
{
    static const char *const kChars = "_abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    int prev = 0;
    for (int t = 0; t < FSteps; ++t) {
        int best = 0;
        for (int k = 1; k < kSymbols; ++k)
            if (LogP(t, k) > LogP(t, best)) best = k;
        if (best != 0 && best != prev) out.push_back(kChars[best]);
        prev = best;
    }
    return out;
}

double TCtcMatrix::WordLogProb(const std::string &word) const
{
    int labels[64];
    int n = 0;
    for (char c : word) {
        const int k = CtcSymbolOf(c);
        if (k < 0 || n == 64) return kImpossible;
        labels[n++] = k;
    }
    if (FSteps == 0) return kImpossible;
    if (n == 0) {
        // No letters: the blank at every step.
        double sum = 0;
        for (int t = 0; t < FSteps; ++t) sum += LogP(t, 0);
        return sum;
    }
    // Forward pass over the label sequence with blanks (_ l1 _ l2 ... ln _), in plain
    // probabilities rescaled at every step; the scales add up to the log probability.
    const int S = 2 * n + 1;
    double alpha[129], next[129];
    auto sym = [&](int s) { return (s % 2 == 0) ? 0 : labels[s / 2]; };
    for (int s = 0; s < S; ++s) alpha[s] = 0;
    alpha[0] = FProb[0];
    alpha[1] = FProb[static_cast<size_t>(sym(1))];
    double logScale = 0;
    for (int t = 1; t < FSteps; ++t) {
        const float *row = &FProb[static_cast<size_t>(t * kSymbols)];
        double total = 0;
        for (int s = 0; s < S; ++s) {
            double a = alpha[s];
            if (s >= 1) a += alpha[s - 1];
            if (s >= 2 && (s % 2 == 1) && sym(s) != sym(s - 2)) a += alpha[s - 2];
            next[s] = a * static_cast<double>(row[sym(s)]);
            total += next[s];
        }
        if (total <= 0) return kImpossible;
        for (int s = 0; s < S; ++s) alpha[s] = next[s] / total;
        logScale += std::log(total);
    }
    const double p = alpha[S - 1] + alpha[S - 2];
    return p > 0 ? std::log(p) + logScale : kImpossible;
}
