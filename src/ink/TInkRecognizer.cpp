#include "ink/TInkRecognizer.h"

#include <algorithm>
#include <map>
#include <set>

std::string TInkRecognizer::Recognize(const TInkStrokeList &strokes, const TWordLists &lists) const
{
    size_t points = 0;
    for (const auto &s : strokes) points += s.Points.size();
    if (points == 0 || FEngines.empty()) return "";
    if (IsInkTap(strokes)) return ".";

    std::vector<std::unique_ptr<IInkEvidence>> evidence;
    for (IInkRecognizerEngine *e : FEngines) evidence.push_back(e->Read(strokes));

    // The caller's own lists, small: every word of them is scored.
    TWordIndex own;
    for (const auto &w : lists.SessionEnding) own.Add(w, true, true);
    for (const auto &w : lists.Commands) own.Add(w, true, false);
    for (const auto &w : lists.Extra) own.Add(w, false, false);
    std::shared_ptr<const TWordIndex> common = lists.Common ? CommonWordIndex() : nullptr;

    auto scoreOf = [&](const std::string &w) {
        double s = 0;
        for (const auto &ev : evidence) s += ev->Score(w);
        return s;
    };
    auto isSessionEnding = [&](const std::string &w) {
        const auto *e = own.Find(w);
        return e != nullptr && e->SessionEnding;
    };
    // A session-ending word only when every engine read exactly it on its own.
    auto allReadAs = [&](const std::string &w) {
        for (const auto &ev : evidence)
            if (LowerWord(ev->RawText()) != LowerWord(w)) return false;
        return true;
    };

    std::set<std::string> candidates;  // lower-case keys
    std::map<std::string, std::string> spelling;
    auto consider = [&](const std::string &w) {
        const std::string k = LowerWord(w);
        if (candidates.insert(k).second) spelling[k] = w;
    };
    for (const auto &[key, entry] : own.Entries()) consider(entry.Word);
    if (common)
        for (const auto &ev : evidence)
            for (const auto &w : ev->Propose(*common)) consider(w);

    std::string best;
    double bestScore = -1e300;
    for (const std::string &k : candidates) {
        const std::string &w = spelling[k];
        if (isSessionEnding(w) && !allReadAs(w)) continue;
        double s = scoreOf(w);
        const auto *e = own.Find(w);
        if (e != nullptr && e->Command) s += Tuning.CommandBonus;
        if (s > bestScore) {
            bestScore = s;
            best = w;
        }
    }

    // The engines' own readings, for words in none of the lists.
    std::string raw;
    double rawScore = -1e300;
    for (const auto &ev : evidence) {
        const std::string r = ev->RawText();
        if (r.empty() || own.Find(r) != nullptr || (common && common->Find(r) != nullptr)) continue;
        if (isSessionEnding(r) && !allReadAs(r)) continue;
        const double s = scoreOf(r);
        if (s > rawScore) {
            rawScore = s;
            raw = r;
        }
    }
    if (!raw.empty() && (best.empty() || rawScore > bestScore + Tuning.UnlistedMargin)) return raw;
    return best;
}
