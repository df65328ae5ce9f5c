#include "ink/InkWordLists.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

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
        const auto agree =
            std::count_if(readings.begin(), readings.end(), [&](const std::string &r) { return LowerWord(r) == key; });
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

// Levenshtein distance by the bit-vector method (Myers; Hyyrö's form for whole strings):
// one column of the distance table per character of the text, as bit masks of the
// vertical differences along the pattern (up to 64 characters). Each column costs a few
// word operations instead of a pass over the pattern.
class TBitDistance {
public:
    static constexpr size_t kMaxPattern = 64;
    explicit TBitDistance(const std::string &pattern) : FLength(static_cast<int>(pattern.size()))
    {
        for (size_t i = 0; i < pattern.size(); ++i)
            FMatches[static_cast<unsigned char>(pattern[i])] |= std::uint64_t{1} << i;
    }
    // The distance to `text`, or limit + 1 as soon as it must exceed `limit`.
    int Distance(std::string_view text, int limit) const
    {
        const int n = static_cast<int>(text.size());
        if (std::abs(n - FLength) > limit) return limit + 1;
        if (FLength == 0) return n;
        const std::uint64_t last = std::uint64_t{1} << (FLength - 1);
        std::uint64_t plus = ~std::uint64_t{0}, minus = 0; // vertical differences +1 / -1
        int score = FLength;                               // the bottom row of the column
        for (int j = 0; j < n; ++j) {
            const std::uint64_t eq = FMatches[static_cast<unsigned char>(text[static_cast<size_t>(j)])];
            const std::uint64_t xv = eq | minus;
            const std::uint64_t xh = (((eq & plus) + plus) ^ plus) | eq;
            std::uint64_t hPlus = minus | ~(xh | plus);
            std::uint64_t hMinus = plus & xh;
            if (hPlus & last) ++score;
            else if (hMinus & last) --score;
            // Each of the remaining characters can lower the bottom row by one at most.
            if (score - (n - 1 - j) > limit) return limit + 1;
            hPlus = (hPlus << 1) | 1; // the top row grows by one per column
            hMinus <<= 1;
            plus = hMinus | ~(xv | hPlus);
            minus = hPlus & xv;
        }
        return score <= limit ? score : limit + 1;
    }

private:
    int FLength;
    std::uint64_t FMatches[256] = {};
};

int TableDistance(const std::string &a, const std::string &b, int limit)
{
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    std::vector<int> prev(static_cast<size_t>(m) + 1), cur(static_cast<size_t>(m) + 1);
    for (int j = 0; j <= m; ++j) prev[static_cast<size_t>(j)] = j;
    for (int i = 1; i <= n; ++i) {
        cur[0] = i;
        int rowMin = i;
        for (int j = 1; j <= m; ++j) {
            const size_t u = static_cast<size_t>(j);
            const int sub = prev[u - 1] + (a[static_cast<size_t>(i - 1)] == b[u - 1] ? 0 : 1);
            cur[u] = std::min({sub, prev[u] + 1, cur[u - 1] + 1});
            rowMin = std::min(rowMin, cur[u]);
        }
        if (rowMin > limit) return limit + 1;
        std::swap(prev, cur);
    }
    return prev[static_cast<size_t>(m)] <= limit ? prev[static_cast<size_t>(m)] : limit + 1;
}
} // namespace

int EditDistance(const std::string &a, const std::string &b, int limit)
{
    if (std::abs(static_cast<int>(a.size()) - static_cast<int>(b.size())) > limit) return limit + 1;
    if (a.size() <= TBitDistance::kMaxPattern) return TBitDistance(a).Distance(b, limit);
    if (b.size() <= TBitDistance::kMaxPattern) return TBitDistance(b).Distance(a, limit);
    return TableDistance(a, b, limit);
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
        TBucket &bucket = FByLength[key.size()];
        bucket.Chars += key;
        bucket.Letters.push_back(LetterSet(key));
        bucket.Items.push_back(&*it);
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
    const bool bitwise = lowerText.size() <= TBitDistance::kMaxPattern;
    const std::unique_ptr<const TBitDistance> pattern =
        bitwise ? std::make_unique<const TBitDistance>(lowerText) : nullptr;
    for (int len = std::max(1, n - maxDistance); len <= n + maxDistance && len < static_cast<int>(FByLength.size());
         ++len) {
        const TBucket &bucket = FByLength[static_cast<size_t>(len)];
        const size_t length = static_cast<size_t>(len);
        for (size_t i = 0; i < bucket.Letters.size(); ++i) {
            const std::uint64_t keyLetters = bucket.Letters[i];
            // Each edit takes at most one character away from the set and adds at most one.
            if (std::popcount(letters & ~keyLetters) > maxDistance ||
                std::popcount(keyLetters & ~letters) > maxDistance)
                continue;
            const std::string_view key(bucket.Chars.data() + i * length, length);
            const int d =
                bitwise ? pattern->Distance(key, maxDistance) : EditDistance(lowerText, std::string(key), maxDistance);
            if (d <= maxDistance) out.push_back(&bucket.Items[i]->second);
        }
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
