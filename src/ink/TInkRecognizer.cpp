#include "ink/TInkRecognizer.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace {
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
} // namespace

TInkAnalysis TInkRecognizer::Analyze(const TInkStrokeList &strokes, const TWordLists &lists) const
{
    TInkAnalysis a;
    size_t points = 0;
    for (const auto &s : strokes) points += s.Points.size();
    a.Empty = points == 0 || FEngines.empty();
    if (a.Empty) return a;
    a.Tap = IsInkTap(strokes);
    if (a.Tap) return a;

    std::vector<std::unique_ptr<IInkEvidence>> evidence;
    for (IInkRecognizerEngine *e : FEngines) {
        const double cpu0 = ThreadCpuMs();
        evidence.push_back(e->Read(strokes));
        a.ReadCpuMs.push_back(ThreadCpuMs() - cpu0);
        a.Engines.push_back(e->Name());
        a.Raw.push_back(evidence.back()->RawText());
        a.OwnScores.push_back(evidence.back()->OwnScore());
    }

    // The caller's own lists, small: every word of them is a candidate.
    TWordIndex own;
    for (const auto &w : lists.SessionEnding) own.Add(w, true, true);
    for (const auto &w : lists.Commands) own.Add(w, true, false);
    for (const auto &w : lists.Extra) own.Add(w, false, false);
    std::shared_ptr<const TWordIndex> common = lists.Common ? CommonWordIndex() : nullptr;

    std::map<std::string, size_t> byKey; // lower-case word -> candidate index
    auto consider = [&](const std::string &w) {
        if (w.empty()) return;
        const std::string key = LowerWord(w);
        if (byKey.count(key) != 0) return;
        const TWordIndex::TEntry *o = own.Find(w);
        const bool inCommon = common && common->Find(w) != nullptr;
        TInkCandidate c;
        c.Word = o != nullptr ? o->Word : w;
        c.Listed = o != nullptr || inCommon;
        c.Command = o != nullptr && o->Command;
        c.SessionEnding = o != nullptr && o->SessionEnding;
        for (const auto &ev : evidence) c.Scores.push_back(ev->Score(c.Word));
        byKey[key] = a.Candidates.size();
        a.Candidates.push_back(std::move(c));
    };
    for (const auto &[key, entry] : own.Entries()) consider(entry.Word);
    if (common)
        for (const auto &ev : evidence)
            for (const auto &w : ev->Propose(*common)) consider(w);
    for (const std::string &r : a.Raw) consider(r); // kept as read when in no list
    return a;
}

std::string DecideWord(const TInkAnalysis &a, const TRecognizerTuning &t)
{
    if (a.Empty) return "";
    if (a.Tap) return ".";
    for (size_t e = 0; e < a.Engines.size() && e < a.Raw.size(); ++e)
        if (a.Raw[e].empty() && t.NoWordWhenEmpty.count(a.Engines[e]) != 0) return "";
    std::vector<double> weight;
    for (const std::string &name : a.Engines) {
        const auto it = t.EngineWeights.find(name);
        weight.push_back(it == t.EngineWeights.end() ? 1.0 : it->second);
    }
    auto combined = [&](const TInkCandidate &c) {
        double s = 0;
        for (size_t e = 0; e < c.Scores.size(); ++e) s += weight[e] * c.Scores[e];
        return s;
    };
    // A word every engine read exactly on its own.
    auto unanimous = [&](const std::string &w) {
        for (const std::string &r : a.Raw)
            if (LowerWord(r) != LowerWord(w)) return false;
        return !a.Raw.empty();
    };

    const TInkCandidate *best = nullptr, *second = nullptr;
    double bestScore = -1e300, secondScore = -1e300;
    for (const TInkCandidate &c : a.Candidates) {
        if (!c.Listed) continue;
        if (c.SessionEnding && !unanimous(c.Word)) continue;
        const double s = combined(c) + (c.Command ? t.CommandBonus : 0.0);
        if (s > bestScore) {
            second = best;
            secondScore = bestScore;
            best = &c;
            bestScore = s;
        } else if (s > secondScore) {
            second = &c;
            secondScore = s;
        }
    }
    // The engines' own readings, for words in none of the lists.
    const TInkCandidate *raw = nullptr;
    double rawScore = -1e300;
    for (const TInkCandidate &c : a.Candidates) {
        if (c.Listed) continue;
        const double s = combined(c);
        if (s > rawScore) {
            rawScore = s;
            raw = &c;
        }
    }
    if (raw != nullptr && (best == nullptr || rawScore > bestScore + t.UnlistedMargin)) {
        second = best;
        secondScore = bestScore;
        best = raw;
        bestScore = rawScore;
    }
    if (best == nullptr) return "";

    // Rejection: how well the word fits compared with the engines' own readings.
    double own = 0;
    for (size_t e = 0; e < a.OwnScores.size(); ++e) own += weight[e] * a.OwnScores[e];
    const double letters = static_cast<double>(std::max<size_t>(1, best->Word.size()));
    const double fit = (combined(*best) - own) / letters;
    double worst = 0; // the engine the word fits worst, per letter
    bool anyEngine = false;
    for (size_t e = 0; e < a.OwnScores.size() && e < best->Scores.size(); ++e) {
        if (weight[e] <= 0) continue;
        const double f = (best->Scores[e] - a.OwnScores[e]) / letters;
        worst = anyEngine ? std::min(worst, f) : f;
        anyEngine = true;
    }
    if (!unanimous(best->Word)) {
        if (fit < (best->Word.size() > t.RejectShortLetters ? t.RejectLongFit : t.RejectFit)) return "";
        if (best->Command) {
            if (fit < t.RejectCommandFit || worst < t.RejectCommandWorst) return "";
            const double lead = second != nullptr ? bestScore - secondScore : 1e9;
            if (lead < t.RejectCommandLead && fit < t.RejectCommandFit + t.RejectCommandLead) return "";
        }
    }
    return best->Word;
}

TRecognizerTuning TesseractAloneTuning()
{
    TRecognizerTuning t;
    t.EngineWeights = {{"tesseract", 1.0}};
    t.UnlistedMargin = 24.0;
    t.CommandBonus = 2.0;
    t.RejectFit = -1.75;
    t.RejectShortLetters = 3;
    t.RejectLongFit = -1e9;
    t.RejectCommandFit = -3.0;
    t.RejectCommandWorst = -1e9;
    t.RejectCommandLead = 5.0;
    return t;
}

std::string TInkRecognizer::Recognize(const TInkStrokeList &strokes, const TWordLists &lists) const
{
    return DecideWord(Analyze(strokes, lists), Tuning);
}
