#include "ink/TInkRecognizers.h"

#include "ink/engines/tesseract/TesseractEngine.h"
#include "ink/engines/trajectory/TrajectoryEngine.h"

#include <chrono>
#include <stdexcept>

TInkRecognizers::TInkRecognizers()
{
    FEngines.push_back(std::make_unique<TTesseractEngine>());
    FEngines.push_back(std::make_unique<TTrajectoryEngine>());
    FStarted.assign(FEngines.size(), false);
}

TInkRecognizers::~TInkRecognizers()
{
    if (FThread.joinable()) FThread.join();
}

int TInkRecognizers::Count() const
{
    int n = 0;
    for (const auto &e : FEngines)
        if (e->Available()) ++n;
    return n;
}

std::vector<std::string> TInkRecognizers::Names() const
{
    std::vector<std::string> names;
    for (const auto &e : FEngines)
        if (e->Available()) names.push_back(e->Name());
    if (!names.empty()) names.insert(names.begin(), "default");
    return names;
}

void TInkRecognizers::StartEngines()
{
    std::vector<bool> started(FEngines.size(), false);
    for (size_t i = 0; i < FEngines.size(); ++i) {
        std::string error;
        started[i] = FEngines[i]->Available() && FEngines[i]->Start(error);
    }
    // The common word list is needed by the first recognition too: load it now.
    (void)CommonWordIndex();
    std::lock_guard<std::mutex> lock(FMutex);
    FStarted = started;
    FFinished = true;
    FDone.notify_all();
}

void TInkRecognizers::StartInBackground()
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FStarting) return;
    FStarting = true;
    FThread = std::thread([this] { StartEngines(); });
}

bool TInkRecognizers::WaitReady(int timeoutMs)
{
    StartInBackground();
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FFinished; });
    if (!FFinished) return false;
    for (bool s : FStarted)
        if (s) return true;
    return false;
}

template <typename TUse>
auto TInkRecognizers::WithRecognizer(const std::string &recognizer, int waitMs, TUse use)
{
    if (Count() == 0) throw std::runtime_error("No handwriting recognizers installed");
    if (!WaitReady(waitMs)) throw std::runtime_error("The handwriting recognizer is not ready");
    std::lock_guard<std::mutex> lock(FMutex);
    TInkRecognizer r(recognizer);
    TInkAnalysis engines; // the engines' names alone, to choose the tuning
    for (size_t i = 0; i < FEngines.size(); ++i)
        if (FStarted[i] && (recognizer == "default" || recognizer == FEngines[i]->Name())) {
            r.AddEngine(FEngines[i].get());
            engines.Engines.push_back(FEngines[i]->Name());
        }
    if (r.Engines().empty()) throw std::runtime_error("Unknown or unavailable recognizer: " + recognizer);
    r.Tuning = TuningFor(engines);
    if (FTaught) {
        FTaught->Refresh(FSkipReport);
        r.SetTaught(FTaught.get());
    }
    return use(r);
}

TInkAnalysis TInkRecognizers::Analyze(const TInkStrokeList &strokes, const TWordLists &lists,
                                      const std::string &recognizer, int waitMs)
{
    return WithRecognizer(recognizer, waitMs, [&](const TInkRecognizer &r) { return r.Analyze(strokes, lists); });
}

std::string TInkRecognizers::Recognize(const TInkStrokeList &strokes, const TWordLists &lists,
                                       const std::string &recognizer, int waitMs)
{
    return WithRecognizer(recognizer, waitMs, [&](const TInkRecognizer &r) { return r.Recognize(strokes, lists); });
}

TInkReading TInkRecognizers::Read(const TInkStrokeList &strokes, const TWordLists &lists, const std::string &recognizer,
                                  int waitMs)
{
    return WithRecognizer(recognizer, waitMs, [&](const TInkRecognizer &r) { return r.Read(strokes, lists); });
}

void TInkRecognizers::UseSamples(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (folder.empty()) FTaught.reset();
    else if (!FTaught || FTaught->Folder() != folder) FTaught = std::make_unique<TTaughtInk>(folder);
}

void TInkRecognizers::SetSampleSkipReport(TInkSampleSkipReport report)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FSkipReport = std::move(report);
}

const TRecognizerTuning &TInkRecognizers::TuningFor(const TInkAnalysis &analysis) const
{
    const bool tesseractAlone = analysis.Engines.size() == 1 && analysis.Engines.front() == "tesseract";
    return tesseractAlone ? TesseractAlone : Tuning;
}

TInkRecognizers &DefaultInkRecognizers()
{
    static TInkRecognizers recognizers;
    return recognizers;
}
