#pragma once
// The word lists a recognition call is given. Callers choose them by purpose (the ink
// window, for example, gives the words it can run for command dispatch and the common
// words only for text input, so that nothing is pulled onto a command word).
// The lists only choose among close readings: a word in none of them (a program name)
// still comes through when the ink says it clearly.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct TWordLists {
    // Words the caller can run. Matched without regard to letter case.
    std::vector<std::string> Commands;
    // Words whose reading must be beyond doubt (the caller's words that end the session
    // or the machine). Such a word is produced only when every engine's own unconstrained
    // reading is that word; list-based correction never turns other ink into it.
    std::vector<std::string> SessionEnding;
    // Further words to prefer (e.g. quorvane-ink --words).
    std::vector<std::string> Extra;
    // Whether the common English word list takes part.
    bool Common = true;
};

// A set of words for fast candidate lookup: lower-case key -> the word as listed, and
// flags. Words with characters other than ASCII letters and digits are left out.
class TWordIndex {
public:
    struct TEntry {
        std::string Word; // as listed (the first spelling; lower case for common words)
        bool Command = false;
        bool SessionEnding = false;
    };
    TWordIndex() = default;
    // The length buckets point into the map's nodes: a copy would point into the original.
    TWordIndex(const TWordIndex &) = delete;
    TWordIndex &operator=(const TWordIndex &) = delete;
    TWordIndex(TWordIndex &&) = default;
    TWordIndex &operator=(TWordIndex &&) = default;
    void Add(const std::string &word, bool command = false, bool sessionEnding = false);
    // Null when the word (any case) is not listed.
    const TEntry *Find(const std::string &word) const;
    // Words within `maxDistance` edits (case ignored) of `text`.
    std::vector<const TEntry *> Near(const std::string &lowerText, int maxDistance) const;
    size_t Size() const { return FMap.size(); }
    const std::unordered_map<std::string, TEntry> &Entries() const { return FMap; }

private:
    // The keys of one length side by side, so that a lookup reads memory in order: their
    // characters (as many per key as the bucket's length), the set of characters each
    // holds (a bit per letter or digit; a word with more characters than edits that the
    // other lacks cannot be within reach) and the map's node of each (stable while the
    // map lives).
    struct TBucket {
        std::string Chars;
        std::vector<std::uint64_t> Letters;
        std::vector<const std::pair<const std::string, TEntry> *> Items;
    };
    std::unordered_map<std::string, TEntry> FMap;
    std::vector<TBucket> FByLength; // index: key length
};

// The common English word list (Debian's wamerican), loaded once; empty when missing.
// The file can be given with QV_COMMON_WORDS (for tests and measurements).
std::shared_ptr<const TWordIndex> CommonWordIndex();

std::string LowerWord(const std::string &word);
// The reading that more than half of several readings of one ink agree on (letter case
// ignored), as the first of those wrote it; without such a majority, the first reading
// ("" for none). An engine that reads the same ink several ways gives this as its own.
std::string MajorityReading(const std::vector<std::string> &readings);
// Levenshtein distance, giving up (returning limit+1) beyond `limit`.
int EditDistance(const std::string &a, const std::string &b, int limit);
