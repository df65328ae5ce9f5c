// The part of the Tesseract engine that links against libtesseract; built as a module
// that the program loads at run time (see TessModuleApi.h).
#include "TessModuleApi.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// From the OpenMP runtime that libtesseract is built with.
extern "C" void omp_set_num_threads(int);

namespace {

int SymbolIndex(const char *s)
{
    if (s == nullptr || s[0] == '\0' || s[0] == ' ') return 0; // blank
    if (s[1] != '\0') return -1;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c >= 'a' && c <= 'z') return 1 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
    if (c >= '0' && c <= '9') return 27 + (c - '0');
    return -1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void *qv_tess_open(const char *datapath, const char *language,
                                                                     char *err, int errlen)
{
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(datapath, language, tesseract::OEM_LSTM_ONLY) != 0) {
        if (err != nullptr && errlen > 0)
            std::snprintf(err, static_cast<size_t>(errlen), "%s", "Tesseract could not load its language data");
        return nullptr;
    }
    // The image is one word the program drew itself on white: it is read as one line as
    // it is, without the page layout analysis that would find the same word in it (the
    // readings of drawn words are the same, and the analysis costs time).
    api->SetPageSegMode(tesseract::PSM_RAW_LINE);
    api->SetVariable("tessedit_char_whitelist", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    api->SetVariable("lstm_choice_mode", "1");
    // The per-step probabilities come from the first decoding; the further passes that
    // find alternative letters for each step (five by default) are never read.
    api->SetVariable("lstm_choice_iterations", "0");
    api->SetVariable("debug_file", "/dev/null");
    // A word read with low confidence is read a second time inverted (tessedit_do_invert,
    // on by default). The ink is always dark on white, yet that second reading stays: it
    // changes what Tesseract reads in much of the ink that is no word, and Tesseract
    // alone, whose tuning was chosen with it, took 10 of 700 such inks for a command word
    // without it against 3 with it. It costs little for real words.
    return api.release();
}

extern "C" __attribute__((visibility("default"))) void qv_tess_close(void *engine)
{
    auto *api = static_cast<tesseract::TessBaseAPI *>(engine);
    if (api != nullptr) api->End();
    delete api;
}

extern "C" __attribute__((visibility("default"))) int qv_tess_read(void *engine, const unsigned char *grey, int width,
                                                                   int height, int bytesPerLine, QvTessResult *out)
{
    auto *api = static_cast<tesseract::TessBaseAPI *>(engine);
    std::memset(out, 0, sizeof(*out));
    // One thread: for words this small, more threads only cost time (and on a shared
    // machine a lot of it). The OpenMP runtime may have read its environment long before
    // this module was loaded (Qt's own dependencies load it), so OMP_THREAD_LIMIT set by
    // the program would come too late; the calling thread's team size is set instead.
    omp_set_num_threads(1);
    api->SetImage(grey, width, height, 1, bytesPerLine);
    if (api->Recognize(nullptr) != 0) return 1;

    std::vector<float> probs;
    int steps = 0;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        do {
            // Owned by the iterator's word, not by the caller.
            const auto *raw = it->GetRawLSTMTimesteps();
            if (raw == nullptr) continue;
            for (const auto &segment : *raw) {
                for (const auto &step : segment) {
                    std::vector<float> row(QV_TESS_SYMBOLS, 0.0f);
                    for (const auto &choice : step) {
                        const int k = SymbolIndex(choice.first);
                        if (k >= 0) row[static_cast<size_t>(k)] += choice.second;
                    }
                    probs.insert(probs.end(), row.begin(), row.end());
                    ++steps;
                }
            }
        } while (it->Next(tesseract::RIL_WORD));
    }
    char *text = api->GetUTF8Text();
    std::string t = text != nullptr ? text : "";
    delete[] text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    out->text = static_cast<char *>(std::malloc(t.size() + 1));
    std::memcpy(out->text, t.c_str(), t.size() + 1);
    out->steps = steps;
    out->probs = static_cast<float *>(std::malloc(sizeof(float) * (probs.empty() ? 1 : probs.size())));
    if (!probs.empty()) std::memcpy(out->probs, probs.data(), sizeof(float) * probs.size());
    api->Clear();
    return 0;
}

extern "C" __attribute__((visibility("default"))) void qv_tess_free(QvTessResult *result)
{
    if (result == nullptr) return;
    std::free(result->text);
    std::free(result->probs);
    result->text = nullptr;
    result->probs = nullptr;
}
