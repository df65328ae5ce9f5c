#include "ink/InkWordLists.h"

#include <algorithm>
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

int EditDistance(const std::string &a, const std::string &b, int limit)
{
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    if (std::abs(n - m) > limit) return limit + 1;
    if (m > 63) return limit + 1;
    int prev[64], cur[64];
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
        std::copy(cur, cur + m + 1, prev);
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
        FByLength[key.size()].push_back(&it->first);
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
    for (int len = std::max(1, n - maxDistance); len <= n + maxDistance && len < static_cast<int>(FByLength.size()); ++len)
        for (const std::string *key : FByLength[static_cast<size_t>(len)])
            if (EditDistance(lowerText, *key, maxDistance) <= maxDistance) out.push_back(&FMap.at(*key));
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
