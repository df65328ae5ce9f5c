#include "ink/TInkRecognizer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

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
        for (const TTaughtMatch &m : analysis.Taught) FOwn.Add(m.Word, false, false);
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

// The taught words that become candidates: the nearest few at a finite distance.
constexpr size_t kMaxTaughtCandidates = 8;

void FindTaught(const TTaughtInk *taught, const TInkStrokeList &strokes, TInkAnalysis &a)
{
    if (taught == nullptr) return;
    for (TTaughtMatch &m : taught->Nearest(strokes)) {
        if (!std::isfinite(m.Distance) || a.Taught.size() == kMaxTaughtCandidates) break;
        a.Taught.push_back(std::move(m));
    }
}

std::vector<double> EngineWeights(const TInkAnalysis &a, const TRecognizerTuning &t)
{
    std::vector<double> weight;
    for (const std::string &name : a.Engines) {
        const auto it = t.EngineWeights.find(name);
        weight.push_back(it == t.EngineWeights.end() ? 1.0 : it->second);
    }
    return weight;
}

double Combined(const std::vector<double> &weight, const TInkCandidate &c)
{
    double s = 0;
    for (size_t e = 0; e < c.Scores.size() && e < weight.size(); ++e) s += weight[e] * c.Scores[e];
    return s;
}

const TInkCandidate *FindCandidate(const TInkAnalysis &a, const std::string &word)
{
    const std::string key = LowerWord(word);
    for (const TInkCandidate &c : a.Candidates)
        if (LowerWord(c.Word) == key) return &c;
    return nullptr;
}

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
    FindTaught(FTaught, strokes, a);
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
    const std::vector<double> weight = EngineWeights(a, t);
    auto combined = [&](const TInkCandidate &c) { return Combined(weight, c); };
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

std::string DecideWithSamples(const TInkAnalysis &a, const TRecognizerTuning &t)
{
    const std::string engines = DecideWord(a, t);
    if (a.Empty || a.Tap || a.Taught.empty()) return engines;
    const TTaughtMatch &nearest = a.Taught.front();
    const TInkCandidate *taught = FindCandidate(a, nearest.Word);
    if (taught == nullptr || taught->SessionEnding || nearest.Distance > t.TaughtTake) return engines;
    // Every engine read one other listed word on its own: an untaught word written as the
    // user writes the taught one (a "call" near "calc") is that word.
    bool agree = !a.Raw.empty() && !a.Raw.front().empty();
    for (const std::string &raw : a.Raw)
        if (LowerWord(raw) != LowerWord(a.Raw.front()) || LowerWord(raw) == LowerWord(taught->Word)) agree = false;
    const TInkCandidate *read = agree ? FindCandidate(a, a.Raw.front()) : nullptr;
    if (read != nullptr && read->Listed) return engines;
    if (nearest.Distance <= t.TaughtOutright) return taught->Word;
    if (a.Taught.size() > 1 && a.Taught[1].Distance - nearest.Distance < t.TaughtLead) return engines;
    // An engine made to read ink that is no word as nothing read nothing.
    for (size_t e = 0; e < a.Raw.size() && e < a.Engines.size(); ++e)
        if (a.Raw[e].empty() && t.NoWordWhenEmpty.count(a.Engines[e]) != 0) return engines;
    // How much better the engines' own choice fits than the taught word, per letter.
    const std::vector<double> weight = EngineWeights(a, t);
    double best = Combined(weight, *taught) + (taught->Command ? t.CommandBonus : 0.0);
    for (const TInkCandidate &c : a.Candidates)
        if (c.Listed && !c.SessionEnding)
            best = std::max(best, Combined(weight, c) + (c.Command ? t.CommandBonus : 0.0));
    const double behind = best - Combined(weight, *taught) - (taught->Command ? t.CommandBonus : 0.0);
    const double letters = static_cast<double>(std::max<size_t>(1, taught->Word.size()));
    if (behind / letters > t.TaughtEngineLead) return engines;
    return taught->Word;
}

std::vector<std::string> NextReadings(const TInkAnalysis &a, const TRecognizerTuning &t, const std::string &word)
{
    std::vector<std::string> next;
    std::set<std::string> seen = {LowerWord(word)};
    auto offer = [&](const TInkCandidate *c) {
        if (c == nullptr || c->SessionEnding || next.size() == kMaxAlternatives) return;
        if (seen.insert(LowerWord(c->Word)).second) next.push_back(c->Word);
    };
    for (const TTaughtMatch &m : a.Taught)
        if (m.Distance <= t.TaughtTake) offer(FindCandidate(a, m.Word));
    const std::vector<double> weight = EngineWeights(a, t);
    std::vector<std::pair<double, const TInkCandidate *>> ranked;
    for (const TInkCandidate &c : a.Candidates)
        ranked.emplace_back(
            Combined(weight, c) + (c.Command ? t.CommandBonus : 0.0) - (c.Listed ? 0.0 : t.UnlistedMargin), &c);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
    for (const auto &[score, c] : ranked) offer(c);
    return next;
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
    return Read(strokes, lists).Word;
}

TInkReading TInkRecognizer::Read(const TInkStrokeList &strokes, const TWordLists &lists) const
{
    TInkAnalysis a;
    TInkReading reading;
    if (NothingToRead(strokes, FEngines.empty(), a)) {
        reading.Word = DecideWord(a, Tuning);
        return reading;
    }
    FindTaught(FTaught, strokes, a);
    TAnalysisBuilder builder(strokes, lists, a);
    // The first stage: the fast engine alone, when there are others to spare.
    IInkRecognizerEngine *first = nullptr;
    if (FEngines.size() > 1 && !Tuning.FirstEngine.empty())
        for (IInkRecognizerEngine *e : FEngines)
            if (e->Name() == Tuning.FirstEngine) first = e;
    if (first != nullptr) {
        builder.Read(*first);
        std::string early;
        if (ReadEarly(a, Tuning, early)) {
            // Unless a near taught word may be the word instead.
            const bool samplesDisagree = !a.Taught.empty() && a.Taught.front().Distance <= Tuning.TaughtTake &&
                                         LowerWord(early) != a.Taught.front().Word;
            if (!samplesDisagree) {
                reading.Word = early;
                reading.Alternatives = NextReadings(a, Tuning, early);
                return reading;
            }
        }
    }
    for (IInkRecognizerEngine *e : FEngines)
        if (e != first) builder.Read(*e);
    reading.Word = DecideWithSamples(a, Tuning);
    reading.Alternatives = NextReadings(a, Tuning, reading.Word);
    return reading;
}
