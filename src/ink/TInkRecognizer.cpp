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

// Builds an analysis engine by engine: each engine read scores the candidates found so
// far, and its own proposals and reading join them, scored by every engine read so far.
class TAnalysisBuilder {
public:
    TAnalysisBuilder(const TInkStrokeList &strokes, const TWordLists &lists, TInkAnalysis &analysis)
        : FStrokes(strokes),
          FAnalysis(analysis)
    {
        // The caller's own lists, small: every word of them is a candidate.
        for (const auto &w : lists.SessionEnding) FOwn.Add(w, true, true);
        for (const auto &w : lists.Commands) FOwn.Add(w, true, false);
        for (const auto &w : lists.Extra) FOwn.Add(w, false, false);
        if (lists.Common) FCommon = CommonWordIndex();
    }

    void Read(IInkRecognizerEngine &engine)
    {
        TInkAnalysis &a = FAnalysis;
        const double cpu0 = ThreadCpuMs();
        FEvidence.push_back(engine.Read(FStrokes));
        a.ReadCpuMs.push_back(ThreadCpuMs() - cpu0);
        const IInkEvidence &ev = *FEvidence.back();
        a.Engines.push_back(engine.Name());
        a.Raw.push_back(ev.RawText());
        a.OwnScores.push_back(ev.OwnScore());
        for (TInkCandidate &c : a.Candidates) c.Scores.push_back(ev.Score(c.Word));
        if (FEvidence.size() == 1)
            for (const auto &[key, entry] : FOwn.Entries()) Consider(entry.Word);
        if (FCommon)
            for (const auto &w : ev.Propose(*FCommon)) Consider(w);
        Consider(a.Raw.back()); // kept as read when in no list
    }

private:
    void Consider(const std::string &w)
    {
        if (w.empty()) return;
        const std::string key = LowerWord(w);
        if (FByKey.count(key) != 0) return;
        const TWordIndex::TEntry *o = FOwn.Find(w);
        const bool inCommon = FCommon && FCommon->Find(w) != nullptr;
        TInkCandidate c;
        c.Word = o != nullptr ? o->Word : w;
        c.Listed = o != nullptr || inCommon;
        c.Command = o != nullptr && o->Command;
        c.SessionEnding = o != nullptr && o->SessionEnding;
        for (const auto &ev : FEvidence) c.Scores.push_back(ev->Score(c.Word));
        FByKey[key] = FAnalysis.Candidates.size();
        FAnalysis.Candidates.push_back(std::move(c));
    }

    const TInkStrokeList &FStrokes;
    TInkAnalysis &FAnalysis;
    TWordIndex FOwn;
    std::shared_ptr<const TWordIndex> FCommon;
    std::map<std::string, size_t> FByKey; // lower-case word -> candidate index
    std::vector<std::unique_ptr<IInkEvidence>> FEvidence;
};

// Empty or tap ink needs no engine: true when `a` is already complete.
bool NothingToRead(const TInkStrokeList &strokes, bool noEngines, TInkAnalysis &a)
{
    size_t points = 0;
    for (const auto &s : strokes) points += s.Points.size();
    a.Empty = points == 0 || noEngines;
    if (a.Empty) return true;
    a.Tap = IsInkTap(strokes);
    return a.Tap;
}
} // namespace

TInkAnalysis TInkRecognizer::Analyze(const TInkStrokeList &strokes, const TWordLists &lists) const
{
    TInkAnalysis a;
    if (NothingToRead(strokes, FEngines.empty(), a)) return a;
    TAnalysisBuilder builder(strokes, lists, a);
    for (IInkRecognizerEngine *e : FEngines) builder.Read(*e);
    return a;
}

bool ReadEarly(const TInkAnalysis &a, const TRecognizerTuning &t, std::string &word)
{
    if (a.Engines.size() != 1 || a.Raw.size() != 1 || a.Engines.front() != t.FirstEngine) return false;
    const std::string &raw = a.Raw.front();
    if (raw.empty()) {
        if (t.NoWordWhenEmpty.count(t.FirstEngine) == 0) return false;
        word.clear();
        return true;
    }
    const TInkCandidate *read = nullptr;
    double others = -1e300;
    for (const TInkCandidate &c : a.Candidates) {
        if (c.Scores.empty()) continue;
        if (read == nullptr && LowerWord(c.Word) == LowerWord(raw)) read = &c;
        else others = std::max(others, c.Scores.front());
    }
    if (read == nullptr || !read->Listed || read->SessionEnding) return false;
    if (read->Scores.front() - others < t.SureLead) return false;
    word = read->Word;
    return true;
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
    TInkAnalysis a;
    if (NothingToRead(strokes, FEngines.empty(), a)) return DecideWord(a, Tuning);
    TAnalysisBuilder builder(strokes, lists, a);
    // The first stage: the fast engine alone, when there are others to spare.
    IInkRecognizerEngine *first = nullptr;
    if (FEngines.size() > 1 && !Tuning.FirstEngine.empty())
        for (IInkRecognizerEngine *e : FEngines)
            if (e->Name() == Tuning.FirstEngine) first = e;
    if (first != nullptr) {
        builder.Read(*first);
        std::string word;
        if (ReadEarly(a, Tuning, word)) return word;
    }
    for (IInkRecognizerEngine *e : FEngines)
        if (e != first) builder.Read(*e);
    return DecideWord(a, Tuning);
}
