#include "ink/InkWordLists.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <mutex>

std::string LowerWord(const std::string &word)
{
    std::string s = word;
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string MajorityReading(const std::vector<std::string> &readings)
{
    for (size_t i = 0; i < readings.size(); ++i) {
        const std::string key = LowerWord(readings[i]);
        const auto agree = std::count_if(readings.begin(), readings.end(),
                                         [&](const std::string &r) { return LowerWord(r) == key; });
        if (2 * static_cast<size_t>(agree) > readings.size()) return readings[i];
    }
    return readings.empty() ? std::string() : readings.front();
}

namespace {
// The set of characters a word holds, a bit each (letters without case, digits, the rest
// as one).
std::uint64_t LetterSet(const std::string &word)
{
    std::uint64_t set = 0;
    for (char c : word) {
        if (c >= 'a' && c <= 'z') set |= std::uint64_t{1} << (c - 'a');
        else if (c >= 'A' && c <= 'Z') set |= std::uint64_t{1} << (c - 'A');
        else if (c >= '0' && c <= '9') set |= std::uint64_t{1} << (26 + c - '0');
        else set |= std::uint64_t{1} << 63;
    }
    return set;
}
} // namespace

int EditDistance(const std::string &a, const std::string &b, int limit)
{
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    if (std::abs(n - m) > limit) return limit + 1;
    if (m > 63) return limit + 1;
    int rows[2][64];
    int *prev = rows[0], *cur = rows[1];
    for (int j = 0; j <= m; ++j) prev[j] = j;
    for (int i = 1; i <= n; ++i) {
        cur[0] = i;
        int rowMin = i;
        const char ca = a[static_cast<size_t>(i - 1)];
        for (int j = 1; j <= m; ++j) {
            const int sub = prev[j - 1] + (ca == b[static_cast<size_t>(j - 1)] ? 0 : 1);
            cur[j] = std::min({sub, prev[j] + 1, cur[j - 1] + 1});
            rowMin = std::min(rowMin, cur[j]);
        }
        if (rowMin > limit) return limit + 1;
        std::swap(prev, cur);
    }
    return prev[m];
}

void TWordIndex::Add(const std::string &word, bool command, bool sessionEnding)
{
    if (word.empty() || word.size() > 40) return;
    for (char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return;
    const std::string key = LowerWord(word);
    auto [it, inserted] = FMap.try_emplace(key, TEntry{word, false, false});
    // A common word listed both as a name and in lower case ("Mark", "mark") is given in
    // lower case; a command keeps its own spelling.
    if (!inserted && !it->second.Command && !command && word == key) it->second.Word = word;
    it->second.Command = it->second.Command || command;
    it->second.SessionEnding = it->second.SessionEnding || sessionEnding;
    if (inserted) {
        if (FByLength.size() <= key.size()) FByLength.resize(key.size() + 1);
        FByLength[key.size()].push_back(TKey{&it->first, LetterSet(key)});
    }
}

const TWordIndex::TEntry *TWordIndex::Find(const std::string &word) const
{
    auto it = FMap.find(LowerWord(word));
    return it == FMap.end() ? nullptr : &it->second;
}

std::vector<const TWordIndex::TEntry *> TWordIndex::Near(const std::string &lowerText, int maxDistance) const
{
    std::vector<const TEntry *> out;
    const int n = static_cast<int>(lowerText.size());
    const std::uint64_t letters = LetterSet(lowerText);
    // Each edit adds at most one character to the set and takes at most one away.
    const int maxSetChange = 2 * maxDistance;
    for (int len = std::max(1, n - maxDistance); len <= n + maxDistance && len < static_cast<int>(FByLength.size()); ++len)
        for (const TKey &k : FByLength[static_cast<size_t>(len)]) {
            if (std::popcount(k.Letters ^ letters) > maxSetChange) continue;
            if (EditDistance(lowerText, *k.Key, maxDistance) <= maxDistance) out.push_back(&FMap.at(*k.Key));
        }
    return out;
}

std::shared_ptr<const TWordIndex> CommonWordIndex()
{
    static std::mutex mutex;
    static std::shared_ptr<const TWordIndex> index;
    std::lock_guard<std::mutex> lock(mutex);
    if (!index) {
        auto idx = std::make_shared<TWordIndex>();
        const char *env = std::getenv("QV_COMMON_WORDS");
        std::ifstream in(env != nullptr && *env != '\0' ? env : "/usr/share/dict/american-english");
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            idx->Add(line);
        }
        index = idx;
    }
    return index;
}
