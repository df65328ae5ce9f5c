#pragma once
// The user's taught ink: words written by the user and kept as samples, so that the
// recognizer can learn that user's hand (InkSampleMatcher.h reads them).
//
// Layout below the store's folder (the program's is <data folder>/Quorvane/InkSamples,
// beside Profiles.plist):
//
//   <word key>/<age>.inkml
//
// The word key is the word in lower case, ASCII letters and digits as they are and every
// other byte as "_" with two lower-case hex digits: a word matches whatever its letter case,
// and every teachable word is one safe folder name. The age is 16 decimal digits of
// microseconds since 1970, so names sort oldest first across the whole store. The folders
// are the index: nothing else is written. A sample is written whole (temporary file, then
// rename): a reader sees all of it or nothing. Names of another form are not samples and
// are left alone (a write in progress among them).
//
// Bounds: at most kMaxSamplesPerWord samples a word and kMaxSamples in all, the oldest
// dropped first; a sample file of more than kMaxSampleBytes or kMaxSamplePoints is not
// read. A file that is damaged, of another format or too large is skipped with a report,
// and reading goes on.
#include "ink/InkTypes.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kMaxSamplesPerWord = 10;
inline constexpr int kMaxSamples = 2000;
inline constexpr long kMaxSampleBytes = 512 * 1024;
inline constexpr size_t kMaxSamplePoints = 20000;
inline constexpr size_t kMaxTaughtWordLength = 64;

// A word that cannot be taught, or a sample that cannot be kept or removed.
class EInkSampleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TInkSample {
    std::string Path;
    TInkStrokeList Strokes;
};

// Receives each skipped file with the reason ("FILE: REASON").
using TInkSampleSkipReport = std::function<void(const std::string &message)>;

class TInkSampleStore {
public:
    explicit TInkSampleStore(std::string folder) : FFolder(std::move(folder)) {}
    const std::string &Folder() const { return FFolder; }

    // The folder name of a word. Throws EInkSampleError when the word cannot be taught:
    // empty, longer than kMaxTaughtWordLength bytes, or holding a space or a control
    // character.
    static std::string WordKey(const std::string &word);
    // The word (lower case) of a folder name; "" when the name is no word key.
    static std::string WordOfKey(const std::string &key);

    // Keeps each ink as a new sample of the word; the paths written, in order. Then drops
    // the oldest samples beyond the bounds. Throws EInkSampleError when the word cannot be
    // taught, an ink has no points, or a file cannot be written (what was written by this
    // call is removed again: all or nothing).
    std::vector<std::string> Keep(const std::string &word, const std::vector<TInkStrokeList> &inks);
    // Removes every sample of the word; how many there were.
    int Forget(const std::string &word);
    // Removes one sample file of this store; false when it is not one (or already gone).
    bool Remove(const std::string &samplePath);

    // The taught words (lower case, sorted) with their numbers of sample files.
    std::vector<std::pair<std::string, int>> Words() const;
    // The sample files of a word, oldest first.
    std::vector<std::string> SampleFiles(const std::string &word) const;
    // The samples of a word that can be read, oldest first; each one that cannot is
    // reported to `skipped` (when given) and left out.
    std::vector<TInkSample> Read(const std::string &word, const TInkSampleSkipReport &skipped = {}) const;
    // Reads one sample file within the bounds. Throws EInkSampleError naming the file.
    static TInkStrokeList ReadSampleFile(const std::string &path);

private:
    void DropOldest(const std::string &key) const;
    std::string FFolder;
};
