#include "platform/ink/CtcScore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kImpossible = -1e9;

inline double LogAdd(double a, double b)
{
    if (a < b) std::swap(a, b);
    if (b <= kImpossible) return a;
    return a + std::log1p(std::exp(b - a));
}
} // namespace

int CtcSymbolOf(char c)
{
    if (c >= 'a' && c <= 'z') return 1 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
    if (c >= '0' && c <= '9') return 27 + (c - '0');
    return -1;
}

TCtcMatrix::TCtcMatrix(const float *probs, int steps) : FSteps(steps), FLog(static_cast<size_t>(steps) * kSymbols)
{
    // Probabilities below the floor were not reported by the engine; give them a small
    // shared value so that one unreported letter costs a lot but does not rule a word out.
    constexpr float kFloor = 2e-4f;
    for (size_t i = 0; i < FLog.size(); ++i) FLog[i] = std::log(std::max(probs[i], kFloor));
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
    std::vector<int> labels;
    for (char c : word) {
        const int k = CtcSymbolOf(c);
        if (k < 0) return kImpossible;
        labels.push_back(k);
    }
    if (labels.empty() || FSteps == 0) return kImpossible;
    // Extended label sequence with blanks: _ l1 _ l2 _ ... ln _
    const int S = 2 * static_cast<int>(labels.size()) + 1;
    std::vector<double> alpha(static_cast<size_t>(S), kImpossible), next(static_cast<size_t>(S));
    auto sym = [&](int s) { return (s % 2 == 0) ? 0 : labels[static_cast<size_t>(s / 2)]; };
    alpha[0] = LogP(0, 0);
    if (S > 1) alpha[1] = LogP(0, sym(1));
    for (int t = 1; t < FSteps; ++t) {
        // Only states that can still reach the end in the remaining steps matter.
        for (int s = 0; s < S; ++s) {
            double a = alpha[static_cast<size_t>(s)];
            if (s >= 1) a = LogAdd(a, alpha[static_cast<size_t>(s - 1)]);
            if (s >= 2 && s % 2 == 1 && sym(s) != sym(s - 2)) a = LogAdd(a, alpha[static_cast<size_t>(s - 2)]);
            next[static_cast<size_t>(s)] = a <= kImpossible ? kImpossible : a + LogP(t, sym(s));
        }
        alpha.swap(next);
    }
    double p = alpha[static_cast<size_t>(S - 1)];
    if (S > 1) p = LogAdd(p, alpha[static_cast<size_t>(S - 2)]);
    return p;
}
