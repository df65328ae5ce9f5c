#include "ink/InkSampleStore.h"

#include "ink/InkML.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr size_t kAgeDigits = 16;
constexpr const char *kSampleSuffix = ".inkml";

bool IsSampleName(const std::string &name)
{
    const std::string suffix = kSampleSuffix;
    if (name.size() != kAgeDigits + suffix.size() || name.compare(kAgeDigits, suffix.size(), suffix) != 0) return false;
    return std::all_of(name.begin(), name.begin() + kAgeDigits, [](char c) { return c >= '0' && c <= '9'; });
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The sample file names of a folder, sorted (oldest first).
std::vector<std::string> SampleNames(const fs::path &dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsSampleName(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A new age, later than every sample of the folder: microseconds since 1970, moved on
// past names already taken.
std::string NewSampleName(const fs::path &dir, long long &last)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    long long age = std::max<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), last + 1);
    for (;; ++age) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016lld%s", age, kSampleSuffix);
        std::error_code ec;
        if (!fs::exists(dir / buf, ec)) {
            last = age;
            return buf;
        }
    }
}

} // namespace

std::string TInkSampleStore::WordKey(const std::string &word)
{
    if (word.empty()) throw EInkSampleError("A word to teach is needed");
    if (word.size() > kMaxTaughtWordLength)
        throw EInkSampleError("The word \"" + word.substr(0, 16) + "...\" is too long to teach (at most " +
                              std::to_string(kMaxTaughtWordLength) + " characters)");
    std::string key;
    for (unsigned char c : word) {
        if (c <= ' ' || c == 0x7f) throw EInkSampleError("A word to teach has no spaces or control characters");
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            key += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "_%02x", c);
            key += buf;
        }
    }
    return key;
}

std::string TInkSampleStore::WordOfKey(const std::string &key)
{
    std::string word;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            word += c;
        } else if (c == '_' && i + 2 < key.size() && HexValue(key[i + 1]) >= 0 && HexValue(key[i + 2]) >= 0) {
            const int v = HexValue(key[i + 1]) * 16 + HexValue(key[i + 2]);
            // Only bytes that the key escapes: anything else is a name of another kind.
            const bool escaped =
                v > ' ' && v != 0x7f && !(v >= 'a' && v <= 'z') && !(v >= 'A' && v <= 'Z') && !(v >= '0' && v <= '9');
            if (!escaped) return "";
            word += static_cast<char>(v);
            i += 2;
        } else {
            return "";
        }
    }
    return word.size() <= kMaxTaughtWordLength ? word : "";
}

std::vector<std::string> TInkSampleStore::Keep(const std::string &word, const std::vector<TInkStrokeList> &inks)
{
    const std::string key = WordKey(word);
    for (const TInkStrokeList &ink : inks) {
        size_t points = 0;
        for (const TInkStroke &s : ink) points += s.Points.size();
        if (points == 0) throw EInkSampleError("An ink without points cannot be kept");
        if (points > kMaxSamplePoints) throw EInkSampleError("The ink is too large to keep as a sample");
    }
    const fs::path dir = fs::path(FFolder) / key;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw EInkSampleError("Cannot make the folder " + dir.string() + ": " + ec.message());
    std::vector<std::string> written;
    long long last = 0;
    try {
        for (const TInkStrokeList &ink : inks) {
            const fs::path file = dir / NewSampleName(dir, last);
            WriteInkMLFile(file.string(), ink);
            written.push_back(file.string());
        }
    } catch (const std::exception &e) {
        for (const std::string &f : written) fs::remove(f, ec);
        throw EInkSampleError(std::string("Cannot keep the sample: ") + e.what());
    }
    DropOldest(key);
    return written;
}

void TInkSampleStore::DropOldest(const std::string &key) const
{
    std::error_code ec;
    const fs::path dir = fs::path(FFolder) / key;
    const std::vector<std::string> own = SampleNames(dir);
    for (size_t i = 0; i + kMaxSamplesPerWord < own.size(); ++i) fs::remove(dir / own[i], ec);

    // The oldest of the whole store beyond the total: every folder's names, by age.
    std::vector<std::pair<std::string, fs::path>> all;
    for (fs::directory_iterator it(FFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string k = it->path().filename().string();
        if (WordOfKey(k).empty()) continue;
        for (const std::string &n : SampleNames(it->path())) all.emplace_back(n, it->path() / n);
    }
    if (all.size() <= static_cast<size_t>(kMaxSamples)) return;
    std::sort(all.begin(), all.end());
    for (size_t i = 0; i + kMaxSamples < all.size(); ++i) fs::remove(all[i].second, ec);
}

int TInkSampleStore::Forget(const std::string &word)
{
    const fs::path dir = fs::path(FFolder) / WordKey(word);
    int removed = 0;
    std::error_code ec;
    for (const std::string &n : SampleNames(dir))
        if (fs::remove(dir / n, ec)) ++removed;
    fs::remove(dir, ec); // only when nothing else is in it
    return removed;
}

bool TInkSampleStore::Remove(const std::string &samplePath)
{
    const fs::path p(samplePath);
    if (!IsSampleName(p.filename().string())) return false;
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(p.parent_path(), ec);
    const fs::path root = fs::weakly_canonical(FFolder, ec);
    if (ec || dir.parent_path() != root || WordOfKey(dir.filename().string()).empty()) return false;
    return fs::remove(p, ec);
}

std::vector<std::pair<std::string, int>> TInkSampleStore::Words() const
{
    std::vector<std::pair<std::string, int>> words;
    std::error_code ec;
    for (fs::directory_iterator it(FFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string word = WordOfKey(it->path().filename().string());
        if (word.empty()) continue;
        const int n = static_cast<int>(SampleNames(it->path()).size());
        if (n > 0) words.emplace_back(word, n);
    }
    std::sort(words.begin(), words.end());
    return words;
}

std::vector<std::string> TInkSampleStore::SampleFiles(const std::string &word) const
{
    const fs::path dir = fs::path(FFolder) / WordKey(word);
    std::vector<std::string> files;
    for (const std::string &n : SampleNames(dir)) files.push_back((dir / n).string());
    return files;
}

TInkStrokeList TInkSampleStore::ReadSampleFile(const std::string &path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw EInkSampleError(path + ": " + ec.message());
    if (size > static_cast<std::uintmax_t>(kMaxSampleBytes))
        throw EInkSampleError(path + ": too large for a sample (" + std::to_string(size) + " bytes)");
    TInkStrokeList strokes;
    try {
        strokes = ReadInkMLFile(path);
    } catch (const EInkMLError &e) {
        throw EInkSampleError(e.what());
    }
    size_t points = 0;
    for (const TInkStroke &s : strokes) points += s.Points.size();
    if (points == 0) throw EInkSampleError(path + ": no ink");
    if (points > kMaxSamplePoints) throw EInkSampleError(path + ": too many points for a sample");
    return strokes;
}

std::vector<TInkSample> TInkSampleStore::Read(const std::string &word, const TInkSampleSkipReport &skipped) const
{
    std::vector<TInkSample> samples;
    for (const std::string &f : SampleFiles(word)) {
        try {
            samples.push_back({f, ReadSampleFile(f)});
        } catch (const EInkSampleError &e) {
            if (skipped) skipped(std::string("Ink sample skipped: ") + e.what());
        }
    }
    return samples;
}
