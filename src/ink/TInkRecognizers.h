#pragma once
// The recognizer collection: the engines that can run on this machine and the default
// recognizer, which combines them all. Engines are started once, on a background thread
// (StartInBackground, at program start), so that windows appear without waiting; a
// recognition that arrives while they still load waits for them within a bound.
//
// Typical use by a window:
//   TInkRecognizers &r = DefaultInkRecognizers();   // r.StartInBackground() in main
//   if (r.Count() == 0) -> show "Error : No handwriting recognizers installed"
//   collector.Ink().Strokes().Recognize() -> the recognized word (see TInk.h)
#include "ink/TInkRecognizer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TInkRecognizers {
public:
    // The engines of this build (Tesseract, trajectory); data as the engines find it.
    TInkRecognizers();
    ~TInkRecognizers();
    TInkRecognizers(const TInkRecognizers &) = delete;
    TInkRecognizers &operator=(const TInkRecognizers &) = delete;

    // Number of engines whose code and data are present; 0 means none can run.
    int Count() const;
    // Names of the recognizers that can run here: "default" (the combination) first,
    // then each engine. Empty when Count() is 0.
    std::vector<std::string> Names() const;

    // Starts loading the engines on a background thread; later calls do nothing.
    void StartInBackground();
    // Starts the engines if needed and waits at most `timeoutMs` for them; true when at
    // least one engine is ready.
    bool WaitReady(int timeoutMs);

    // Reads the ink with the named recognizer ("default" or an engine name). Waits at most
    // `waitMs` for engines still loading. Throws std::runtime_error when no engine can
    // run, none became ready in time, the name is unknown or an engine fails.
    std::string Recognize(const TInkStrokeList &strokes, const TWordLists &lists,
                          const std::string &recognizer = "default", int waitMs = 5000);
    // The same with the next readings (TInkReading).
    TInkReading Read(const TInkStrokeList &strokes, const TWordLists &lists, const std::string &recognizer = "default",
                     int waitMs = 5000);

    // Reads with the user's taught samples kept in `folder` (InkSampleStore.h) from now
    // on; "" for none. Changes to the folder are read before each recognition, so samples
    // kept meanwhile, by any process, count at once. Cheap when the folder is the same.
    void UseSamples(const std::string &folder);
    // Receives a message for each damaged sample file that is skipped.
    void SetSampleSkipReport(TInkSampleSkipReport report);

    // The first step of Recognize alone (see TInkRecognizer.h), for measurements.
    TInkAnalysis Analyze(const TInkStrokeList &strokes, const TWordLists &lists,
                         const std::string &recognizer = "default", int waitMs = 5000);

    // Tuning of the combination and of each engine alone; Tesseract alone has its own.
    TRecognizerTuning Tuning;
    TRecognizerTuning TesseractAlone = TesseractAloneTuning();
    // The tuning that decides an analysis: TesseractAlone when Tesseract read it alone.
    const TRecognizerTuning &TuningFor(const TInkAnalysis &analysis) const;

private:
    void StartEngines();
    // Runs `use` on a recognizer of the named engines with its tuning, reading serialized.
    template <typename TUse>
    auto WithRecognizer(const std::string &recognizer, int waitMs, TUse use);
    std::vector<std::unique_ptr<IInkRecognizerEngine>> FEngines;
    std::unique_ptr<TTaughtInk> FTaught; // guarded by FMutex, as the report below
    TInkSampleSkipReport FSkipReport;
    std::vector<bool> FStarted;
    std::mutex FMutex; // guards the state below and serializes reading
    std::condition_variable FDone;
    bool FStarting = false;
    bool FFinished = false;
    std::thread FThread;
};

// The program's collection, created on first use and kept until exit.
TInkRecognizers &DefaultInkRecognizers();
