#pragma once
// The recognizer: one or more engines combined, in two steps.
//
// Analyze: every engine reads the ink; the candidate words are the caller's listed
// words, the common words close to what an engine read, and each engine's own reading;
// every engine scores every candidate (a log-likelihood, CTC).
//
// Decide: a candidate's score is the weighted sum of the engines' scores (plus a bonus
// for the caller's command words). The best listed word is taken unless an engine's own
// reading, in none of the lists, scores clearly better (a program name written clearly).
// Words bound to session-ending commands are produced only when every engine's own
// reading is that word. Finally the chosen word must fit the ink about as well as the
// engines' own unconstrained readings do; a word that fits much worse than "no word at
// all" (a scribble, a shape, a stray mark) is rejected and the ink reads as "". An engine
// trained to read such ink as nothing rejects it outright when it reads nothing.
//
// Recognize reads in two stages: the fast engine named by the tuning's FirstEngine reads
// first, and when it alone is sure of the word (ReadEarly), the other engines are not
// asked. Analyze always asks every engine.
#include "ink/IInkRecognizerEngine.h"
#include "ink/InkSampleMatcher.h"
#include "ink/InkWordLists.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct TRecognizerTuning {
    // Weight of each engine's scores in the sum, by engine name (1 when not listed).
    // Tuned on the validation ink of letter styles kept out of training (bench/).
    std::map<std::string, double> EngineWeights = {{"tesseract", 0.5}, {"trajectory", 0.5}};
    // How much better (weighted log-likelihood) an unlisted reading must score than the
    // best listed word to be taken instead: lower values let misread listed words through
    // as unlisted readings, higher ones lose clearly written program names.
    double UnlistedMargin = 8.0;
    // Score bonus for the caller's command words over common words (in weighted
    // log-likelihood): words written here are far more often commands than not. Too
    // large a bonus turns ordinary words and scribbles into commands (see tools/inkmodel/NOTES.md
    // for how 3 was chosen).
    double CommandBonus = 3.0;
    // Rejection. The fit of the chosen word is its weighted score minus the weighted
    // scores of the engines' own readings, per letter of the word. A word whose fit is
    // below RejectFit is no word, unless every engine read exactly it on its own.
    // Command words must fit at least RejectCommandFit (a stray mark must not start a
    // program), fit each engine's own reading at least RejectCommandWorst (every engine
    // must find the word plausible), and lead the best other candidate by
    // RejectCommandLead or more unless the fit alone clears RejectCommandFit by that much.
    double RejectFit = -3.0;
    // Words of more than RejectShortLetters letters are held to RejectLongFit in place of
    // RejectFit: ink that is no word is read as a short word far more often than as a
    // long one, while a long word in an unusual hand often fits poorly on the whole.
    size_t RejectShortLetters = 3;
    double RejectLongFit = -3.0;
    double RejectCommandFit = -1e9;
    double RejectCommandWorst = -1e9;
    double RejectCommandLead = 0.0;
    // Engines trained on ink that is no word (scribbles, shapes, dots) with the empty
    // reading as its answer: when one of them reads nothing at all, the ink is no word,
    // whatever the other engines make of it.
    std::set<std::string> NoWordWhenEmpty = {"trajectory"};
    // The first stage. The engine named FirstEngine reads first. When it reads nothing and
    // is in NoWordWhenEmpty, the ink is no word; when its own reading is exactly a listed
    // word that is not session-ending and scores at least SureLead above every other
    // candidate by its own scores, that is the word. Either way the other engines are not
    // asked: a clearly written word costs the fast engine alone. SureLead is the smallest
    // lead that changes no decision on the validation ink (tools/inkmodel/
    // tune_first_stage.py); an empty FirstEngine reads with every engine.
    std::string FirstEngine = "trajectory";
    double SureLead = 7.0;
    // The user's taught samples (InkSampleMatcher.h). Unless every engine read one other
    // listed word on its own, the nearest taught word is the word when it lies within
    // TaughtOutright of the ink; within TaughtTake when it is nearer than every other
    // taught word by TaughtLead and the engines' best word scores it by no more than
    // TaughtEngineLead per letter: a user's few taught words must not pull in untaught
    // words the engines read well. Samples alone never make a session-ending word.
    double TaughtOutright = 0.35;
    double TaughtTake = 0.6;
    double TaughtLead = 0.1;
    double TaughtEngineLead = 1.5;
};

// One candidate word and what each engine thinks of it.
struct TInkCandidate {
    std::string Word;           // as listed, or as an engine read it
    bool Listed = false;        // in the caller's lists or among the common words
    bool Command = false;       // one of the caller's command words
    bool SessionEnding = false; // bound to a command that ends the session or the machine
    std::vector<double> Scores; // per engine, in the order of TInkAnalysis::Engines
};

// What the engines read from one ink.
struct TInkAnalysis {
    std::vector<std::string> Engines; // engine names
    std::vector<std::string> Raw;     // each engine's own reading
    std::vector<double> OwnScores;    // each engine's score of its own best reading
    std::vector<double> ReadCpuMs;    // CPU time of each engine's reading
    std::vector<TInkCandidate> Candidates;
    bool Tap = false;   // the ink is a tap
    bool Empty = false; // no ink at all
    // The taught words nearest to the ink, nearest first (those that are candidates).
    std::vector<TTaughtMatch> Taught;
};

// A word read, and what else the ink may say: the next readings, best first (for the
// user to correct a reading).
struct TInkReading {
    std::string Word;
    std::vector<std::string> Alternatives;
};
inline constexpr size_t kMaxAlternatives = 5;

class TInkRecognizer {
public:
    explicit TInkRecognizer(std::string name) : FName(std::move(name)) {}
    const std::string &Name() const { return FName; }
    // Engines are borrowed; they must be started before Recognize is called.
    void AddEngine(IInkRecognizerEngine *engine) { FEngines.push_back(engine); }
    const std::vector<IInkRecognizerEngine *> &Engines() const { return FEngines; }
    // The user's taught words (borrowed; none when null).
    void SetTaught(const TTaughtInk *taught) { FTaught = taught; }
    TRecognizerTuning Tuning;

    // The word read from the ink with the given lists: "." for a tap, "" for no ink,
    // nothing recognized or ink that is no word. Throws std::runtime_error when an
    // engine fails.
    std::string Recognize(const TInkStrokeList &strokes, const TWordLists &lists) const;
    // The same with the next readings.
    TInkReading Read(const TInkStrokeList &strokes, const TWordLists &lists) const;

    // The first step alone, every engine reading (measurements and tuning use it).
    // Throws as Recognize does.
    TInkAnalysis Analyze(const TInkStrokeList &strokes, const TWordLists &lists) const;

private:
    std::string FName;
    std::vector<IInkRecognizerEngine *> FEngines;
    const TTaughtInk *FTaught = nullptr;
};

// The second step: the word chosen from an analysis with the given tuning.
std::string DecideWord(const TInkAnalysis &analysis, const TRecognizerTuning &tuning);

// The decision with the user's taught words (TInkAnalysis::Taught) over DecideWord's.
std::string DecideWithSamples(const TInkAnalysis &analysis, const TRecognizerTuning &tuning);
// The next readings after `word`, best first: near taught words, then the candidates by
// their weighted scores; session-ending words are never offered.
std::vector<std::string> NextReadings(const TInkAnalysis &analysis, const TRecognizerTuning &tuning,
                                      const std::string &word);

// The first stage's decision on an analysis of the first engine alone: true with the
// word ("" for no word) when the other engines need not read (see FirstEngine above).
bool ReadEarly(const TInkAnalysis &firstEngineAlone, const TRecognizerTuning &tuning, std::string &word);

// The tuning for Tesseract reading alone (the trajectory engine's weights missing, or
// Tesseract chosen by name). Its scores are then the whole sum, and with no engine
// trained to read ink that is no word as nothing, rejection alone keeps scribbles from
// starting programs: with the combination's tuning about 45% of non-word ink read as a
// command word. Tuned as the combination's is (tools/inkmodel/tune.py --engines
// tesseract, on the validation and non-word ink analysed without the trajectory engine).
TRecognizerTuning TesseractAloneTuning();
