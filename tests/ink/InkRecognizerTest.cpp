// The recognizer's choice among engine readings and listed words, with stand-in engines
// whose readings and scores the tests set.
#include "ink/InkSampleMatcher.h"
#include "ink/InkSampleStore.h"
#include "ink/TInk.h"
#include "ink/TInkRecognizer.h"
#include "ink/TInkRecognizers.h"
#include "inkwindow/CommandWordLists.h"

#include "common/TempDir.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class TFakeEvidence : public IInkEvidence {
public:
    std::string Raw;
    std::map<std::string, double> Scores;
    std::string RawText() const override { return Raw; }
    double Score(const std::string &word) const override
    {
        auto it = Scores.find(LowerWord(word));
        return it == Scores.end() ? -100.0 : it->second;
    }
    std::vector<std::string> Propose(const TWordIndex &) const override
    {
        std::vector<std::string> out;
        for (const auto &[w, s] : Scores) out.push_back(w);
        return out;
    }
};

class TFakeEngine : public IInkRecognizerEngine {
public:
    TFakeEvidence Reading;
    int Reads = 0;
    std::string EngineName = "fake";
    std::string Name() const override { return EngineName; }
    bool Available() const override { return true; }
    bool Start(std::string &) override { return true; }
    std::unique_ptr<IInkEvidence> Read(const TInkStrokeList &) override
    {
        ++Reads;
        return std::make_unique<TFakeEvidence>(Reading);
    }
};

// The tuning these cases were written for: every engine heard alike, a small command
// bonus, no rejection (the rejection has its own case).
TRecognizerTuning NeutralTuning()
{
    TRecognizerTuning t;
    t.EngineWeights.clear();
    t.CommandBonus = 0.5;
    t.UnlistedMargin = 8.0;
    t.RejectFit = t.RejectLongFit = t.RejectCommandFit = t.RejectCommandWorst = -1e9;
    t.RejectCommandLead = 0.0;
    t.NoWordWhenEmpty.clear();
    t.FirstEngine.clear(); // every engine reads (the first stage has its own case)
    return t;
}

TInkStrokeList Word()
{
    TInkStrokeList s(1);
    for (int i = 0; i < 30; ++i) s[0].Points.push_back({10.0 + 5 * i, 40.0 + (i % 5) * 6, i * 10});
    return s;
}

TEST(InkRecognizerTest, SessionEndingWordsOnlyWhenEveryEngineReadsThem)
{
    TWordLists lists = CommandDispatchWordLists();
    ASSERT_NE(std::find(lists.SessionEnding.begin(), lists.SessionEnding.end(), "reboot"), lists.SessionEnding.end());
    ASSERT_NE(std::find(lists.SessionEnding.begin(), lists.SessionEnding.end(), "Shutdown"), lists.SessionEnding.end());
    lists.Common = false;
    lists.Extra = {"robot", "report"};

    struct Case {
        std::string rawA, rawB;
        double rebootA, robotA;
        std::string expected;
    } cases[] = {
        // The lists would favour "reboot", but the engines read other words.
        {"robot", "robot", -1.0, -6.0, "robot"},
        {"rebot", "report", -1.0, -9.0, "robot"},
        // One engine alone reading "reboot" is not enough.
        {"reboot", "robot", -1.0, -6.0, "robot"},
        // Every engine reading it: the word comes through.
        {"reboot", "REBOOT", -1.0, -6.0, "reboot"},
    };
    for (const Case &c : cases) {
        TFakeEngine a, b;
        a.Reading.Raw = c.rawA;
        a.Reading.Scores = {{"reboot", c.rebootA}, {"robot", c.robotA}, {"report", -12.0}};
        b.Reading.Raw = c.rawB;
        b.Reading.Scores = {{"reboot", -2.0}, {"robot", -3.0}, {"report", -12.0}};
        TInkRecognizer r("default");
        r.Tuning = NeutralTuning();
        r.AddEngine(&a);
        r.AddEngine(&b);
        EXPECT_EQ(r.Recognize(Word(), lists), c.expected) << c.rawA << " " << c.rawB;
    }

    // A user's Program shortcut with a session-ending alternative is guarded as well.
    TShortcutList user;
    auto p = TShortcut::CreateNew("xterm|Internal:logout", TProgramType::ptProcess, "");
    p->HeaderName = "bye";
    user.Add(std::move(p));
    TWordLists withUser = CommandDispatchWordLists(&user);
    EXPECT_NE(std::find(withUser.SessionEnding.begin(), withUser.SessionEnding.end(), "bye"),
              withUser.SessionEnding.end());
    withUser.Common = false;
    withUser.Extra = {"boy"};
    TFakeEngine e;
    e.Reading.Raw = "boy";
    e.Reading.Scores = {{"bye", -1.0}, {"boy", -4.0}};
    TInkRecognizer r("default");
    r.Tuning = NeutralTuning();
    r.AddEngine(&e);
    EXPECT_EQ(r.Recognize(Word(), withUser), "boy");
}

TEST(InkRecognizerTest, ListsChooseAmongCloseReadingsButClearUnlistedWordsComeThrough)
{
    TWordLists lists;
    lists.Common = false;
    lists.Commands = {"Paint", "mail"};
    lists.Extra = {"print"};
    struct Case {
        std::string raw;
        std::map<std::string, double> scores;
        std::string expected;
    } cases[] = {
        {"pairt", {{"paint", -3.0}, {"print", -6.0}, {"pairt", -2.0}}, "Paint"}, // close: the listed word
        {"print", {{"paint", -3.2}, {"print", -2.0}}, "print"}, // a better-read listed word beats a command
        {"gimp", {{"mail", -30.0}, {"gimp", -1.0}}, "gimp"},    // clearly unlisted
        {"", {{"mail", -4.0}}, "mail"},
    };
    for (const Case &c : cases) {
        TFakeEngine e;
        e.Reading.Raw = c.raw;
        e.Reading.Scores = c.scores;
        TInkRecognizer r("default");
        r.Tuning = NeutralTuning();
        r.AddEngine(&e);
        EXPECT_EQ(r.Recognize(Word(), lists), c.expected) << c.raw;
    }
}

TEST(InkRecognizerTest, EnginesAreWeightedSoAWordOnlyOneEngineReadsRightCanWin)
{
    TWordLists lists;
    lists.Common = false;
    lists.Extra = {"paint", "point"};
    TFakeEngine picture, pen;
    picture.EngineName = "tesseract";
    picture.Reading.Raw = "point";
    picture.Reading.Scores = {{"point", -2.0}, {"paint", -4.0}};
    pen.EngineName = "trajectory";
    pen.Reading.Raw = "paint";
    pen.Reading.Scores = {{"point", -9.0}, {"paint", -1.0}};
    TInkRecognizer r("default");
    r.Tuning = NeutralTuning();
    r.AddEngine(&picture);
    r.AddEngine(&pen);
    EXPECT_EQ(r.Recognize(Word(), lists), "paint");
    // The weights decide how far each engine is heard.
    r.Tuning.EngineWeights = {{"tesseract", 1.0}, {"trajectory", 0.1}};
    EXPECT_EQ(r.Recognize(Word(), lists), "point");

    // The analysis keeps every engine's own reading and scores, in engine order.
    const TInkAnalysis a = r.Analyze(Word(), lists);
    EXPECT_EQ(a.Engines, (std::vector<std::string>{"tesseract", "trajectory"}));
    EXPECT_EQ(a.Raw, (std::vector<std::string>{"point", "paint"}));
    EXPECT_EQ(a.OwnScores, (std::vector<double>{-2.0, -1.0}));
}

TEST(InkRecognizerTest, AWordThatFitsFarWorseThanTheEnginesOwnReadingIsNoWord)
{
    TWordLists lists;
    lists.Common = false;
    lists.Commands = {"oe"};
    lists.Extra = {"dinner"};
    auto rejecting = [] {
        TInkRecognizer r("default");
        r.Tuning = NeutralTuning();
        r.Tuning.RejectFit = r.Tuning.RejectLongFit = -3.0;
        r.Tuning.RejectCommandFit = -1.5;
        return r;
    };
    struct Case {
        std::string raw;
        std::map<std::string, double> scores;
        std::string expected;
    } cases[] = {
        // A scribble read as "xq": "oe" fits 4 per letter worse than that.
        {"xq", {{"xq", -1.0}, {"oe", -9.0}}, ""},
        // Close enough for an ordinary word, not for a command word.
        {"xq", {{"xq", -1.0}, {"oe", -5.0}}, ""},
        {"dinnr", {{"dinnr", -1.0}, {"dinner", -8.0}}, "dinner"},
        // The engine read the command word itself: nothing to reject.
        {"oe", {{"oe", -1.0}}, "oe"},
        // A command word that fits about as well as the engine's own reading.
        {"oc", {{"oc", -1.0}, {"oe", -2.0}}, "oe"},
    };
    for (const Case &c : cases) {
        TFakeEngine e;
        e.Reading.Raw = c.raw;
        e.Reading.Scores = c.scores;
        TInkRecognizer r = rejecting();
        r.AddEngine(&e);
        EXPECT_EQ(r.Recognize(Word(), lists), c.expected) << c.raw;
    }

    // Two engines that each read something else: an ordinary word fitting far worse than
    // their own readings is no word either.
    TFakeEngine a, b;
    a.Reading.Raw = "dlnnxr";
    a.Reading.Scores = {{"dlnnxr", -1.0}, {"dinner", -24.0}};
    b.Reading.Raw = "qwzzt";
    b.Reading.Scores = {{"qwzzt", -1.0}, {"dinner", -24.0}};
    TInkRecognizer r = rejecting();
    r.AddEngine(&a);
    r.AddEngine(&b);
    EXPECT_EQ(r.Recognize(Word(), lists), "");
    // Words longer than RejectShortLetters have a bound of their own.
    r.Tuning.RejectLongFit = -1e9;
    EXPECT_EQ(r.Recognize(Word(), lists), "dinner");
    r.Tuning.RejectShortLetters = 6;
    EXPECT_EQ(r.Recognize(Word(), lists), "");
    r.Tuning.RejectFit = -1e9;
    EXPECT_EQ(r.Recognize(Word(), lists), "dinner");

    // A command word that fits the ink well on the whole but that one engine finds far
    // from what it read: every engine must find a command word plausible.
    TInkRecognizer both("default");
    both.Tuning = NeutralTuning();
    TFakeEngine sure, doubtful;
    sure.Reading.Raw = "oe";
    sure.Reading.Scores = {{"oe", -1.0}};
    doubtful.Reading.Raw = "xq";
    doubtful.Reading.Scores = {{"xq", -1.0}, {"oe", -5.0}};
    both.AddEngine(&sure);
    both.AddEngine(&doubtful);
    EXPECT_EQ(both.Recognize(Word(), lists), "oe");
    both.Tuning.RejectCommandWorst = -1.5;
    EXPECT_EQ(both.Recognize(Word(), lists), "");
}

TEST(InkRecognizerTest, InkTheScribbleTrainedEngineReadsAsNothingIsNoWord)
{
    TWordLists lists;
    lists.Common = false;
    lists.Commands = {"oe"};
    TFakeEngine picture, pen;
    picture.EngineName = "tesseract";
    pen.EngineName = "trajectory";
    TInkRecognizer r("default");
    r.AddEngine(&picture);
    r.AddEngine(&pen);
    r.Tuning = NeutralTuning();
    r.Tuning.NoWordWhenEmpty = {"trajectory"};

    // Tesseract makes a command word of a scribble that the trajectory engine reads as
    // nothing; the word would fit well enough to pass every other test.
    picture.Reading.Raw = "oe";
    picture.Reading.Scores = {{"oe", -1.0}};
    pen.Reading.Raw = "";
    pen.Reading.Scores = {{"", -1.0}, {"oe", -2.0}};
    EXPECT_EQ(r.Recognize(Word(), lists), "");
    r.Tuning.NoWordWhenEmpty.clear();
    EXPECT_EQ(r.Recognize(Word(), lists), "oe");

    // Only the engines named count: Tesseract reading nothing rejects nothing.
    r.Tuning.NoWordWhenEmpty = {"trajectory"};
    picture.Reading.Raw = "";
    picture.Reading.Scores = {{"", -1.0}, {"oe", -2.0}};
    pen.Reading.Raw = "oe";
    pen.Reading.Scores = {{"oe", -1.0}};
    EXPECT_EQ(r.Recognize(Word(), lists), "oe");
}

TEST(InkRecognizerTest, TesseractAloneRejectsWhatOnlyTheCombinationCouldAfford)
{
    // Without the trajectory engine nothing reads a scribble as nothing: Tesseract makes
    // a command word of it, one that fits middlingly and barely leads another command.
    TWordLists lists;
    lists.Common = false;
    lists.Commands = {"oe", "ie"};
    TFakeEngine picture;
    picture.EngineName = "tesseract";
    picture.Reading.Raw = "xq";
    picture.Reading.Scores = {{"xq", -1.0}, {"oe", -4.0}, {"ie", -5.0}};
    TInkRecognizer r("tesseract");
    r.AddEngine(&picture);
    const TInkAnalysis a = r.Analyze(Word(), lists);
    EXPECT_EQ(DecideWord(a, TRecognizerTuning()), "oe");
    EXPECT_EQ(DecideWord(a, TesseractAloneTuning()), "");
    // A clear reading still goes through.
    picture.Reading.Raw = "oe";
    picture.Reading.Scores = {{"oe", -1.0}, {"ie", -9.0}};
    EXPECT_EQ(DecideWord(r.Analyze(Word(), lists), TesseractAloneTuning()), "oe");

    // The collection decides with it exactly when Tesseract read alone.
    TInkRecognizers collection;
    TInkAnalysis alone, both;
    alone.Engines = {"tesseract"};
    both.Engines = {"tesseract", "trajectory"};
    EXPECT_EQ(&collection.TuningFor(alone), &collection.TesseractAlone);
    EXPECT_EQ(&collection.TuningFor(both), &collection.Tuning);
}

TEST(InkRecognizerTest, TheFastEngineAloneDecidesWhenItIsSureOfAWordThatEndsNoSession)
{
    TWordLists lists;
    lists.Common = false;
    lists.Commands = {"paint"};
    lists.Extra = {"point"};
    lists.SessionEnding = {"reboot"};
    TFakeEngine picture, pen;
    picture.EngineName = "tesseract";
    pen.EngineName = "trajectory";
    picture.Reading.Raw = "point";
    picture.Reading.Scores = {{"point", -1.0}, {"paint", -9.0}};
    TInkRecognizer r("default");
    r.AddEngine(&picture);
    r.AddEngine(&pen);
    r.Tuning = NeutralTuning();
    r.Tuning.FirstEngine = "trajectory";
    r.Tuning.SureLead = 6.0;
    r.Tuning.NoWordWhenEmpty = {"trajectory"};

    struct Case {
        std::string raw;
        std::map<std::string, double> scores;
        std::string expected;
        bool bothRead;
    } cases[] = {
        // Read clearly (a lead of 7): taken as read, though Tesseract would have outvoted it.
        {"paint", {{"paint", -1.0}, {"point", -8.0}}, "paint", false},
        // Short of the lead, the engines decide together.
        {"paint", {{"paint", -1.0}, {"point", -5.0}}, "point", true},
        // A reading in no list is left to the engines together, however clear.
        {"pnt", {{"pnt", -1.0}, {"point", -9.0}, {"paint", -9.0}}, "point", true},
        // A session-ending word is never taken on one engine's word, however clear.
        {"reboot", {{"reboot", -1.0}, {"point", -60.0}, {"paint", -60.0}}, "point", true},
        // Read as nothing: no word, and nothing more to ask.
        {"", {{"", -1.0}, {"paint", -2.0}}, "", false},
    };
    for (const Case &c : cases) {
        pen.Reading.Raw = c.raw;
        pen.Reading.Scores = c.scores;
        const int before = picture.Reads;
        EXPECT_EQ(r.Recognize(Word(), lists), c.expected) << c.raw;
        EXPECT_EQ(picture.Reads - before, c.bothRead ? 1 : 0) << c.raw;
    }

    // Without a first stage, and in every analysis, all engines read.
    pen.Reading.Raw = "paint";
    pen.Reading.Scores = {{"paint", -1.0}, {"point", -8.0}};
    const int before = picture.Reads;
    EXPECT_EQ(r.Analyze(Word(), lists).Engines, (std::vector<std::string>{"tesseract", "trajectory"}));
    r.Tuning.FirstEngine.clear();
    EXPECT_EQ(r.Recognize(Word(), lists), "point");
    EXPECT_EQ(picture.Reads - before, 2);
}

TEST(InkRecognizerTest, TapIsADotAndNoInkIsEmpty)
{
    TFakeEngine e;
    e.Reading.Raw = "i";
    e.Reading.Scores = {{"i", -1.0}};
    TInkRecognizer r("default");
    r.Tuning = NeutralTuning();
    r.AddEngine(&e);
    TInkStrokeList tap(1);
    tap[0].Points = {{100, 50, 0}, {101, 51, 10}, {101, 50, 20}};
    EXPECT_EQ(r.Recognize(tap, TextInputWordLists()), ".");
    EXPECT_EQ(r.Recognize({}, TextInputWordLists()), "");
    EXPECT_EQ(e.Reads, 0);
    // A short dash is not a tap.
    TInkStrokeList dash(1);
    dash[0].Points = {{100, 50, 0}, {106, 50, 10}, {112, 50, 20}};
    EXPECT_EQ(r.Recognize(dash, TextInputWordLists()), "i");
}

TEST(InkRecognizerTest, NoEngineDataMeansCountZeroAndRecognitionFails)
{
    TempDir empty;
    ScopedEnv env;
    env.set("TESSDATA_PREFIX", empty.str());
    env.set("QV_TRAJECTORY_WEIGHTS", empty.str() + "/none.qvw");
    TInkRecognizers recognizers;
    EXPECT_EQ(recognizers.Count(), 0);
    EXPECT_TRUE(recognizers.Names().empty());
    EXPECT_FALSE(recognizers.WaitReady(2000));
    EXPECT_THROW(recognizers.Recognize(Word(), TextInputWordLists()), std::runtime_error);
    // The ink object raises the failure to its caller.
    TInk ink(&recognizers);
    ink.AddStroke(Word()[0]);
    EXPECT_THROW(ink.Strokes().Recognize(), std::runtime_error);
}

} // namespace

namespace {

// An analysis of two engines whose own readings and scores the case gives, with taught
// words at the distances given.
TInkAnalysis TaughtAnalysis(const std::vector<std::string> &raw, const std::vector<TTaughtMatch> &taught,
                            const std::vector<TInkCandidate> &candidates)
{
    TInkAnalysis a;
    a.Engines = {"tesseract", "trajectory"};
    a.Raw = raw;
    a.OwnScores = {-1.0, -1.0};
    a.Taught = taught;
    a.Candidates = candidates;
    return a;
}

} // namespace

TEST(InkRecognizerTest, ANearTaughtWordWinsUnlessTheEnginesClearlyReadAnother)
{
    TRecognizerTuning t = NeutralTuning();
    t.NoWordWhenEmpty = {"trajectory"};
    // "mail" is taught; the engines prefer "milk", but by less than TaughtEngineLead a
    // letter of "mail" (farOff: by far more).
    const TInkCandidate mail{"mail", true, true, false, {-3.0, -3.0}};
    const TInkCandidate milk{"milk", true, false, false, {-1.0, -1.0}};
    const TInkCandidate mall{"mall", true, false, false, {-20.0, -20.0}};
    const TInkCandidate farOff{"mail", true, true, false, {-30.0, -30.0}};
    const TInkCandidate bye{"bye", true, true, true, {-9.0, -9.0}};
    struct Case {
        const char *Why;
        std::vector<std::string> Raw;
        std::vector<TTaughtMatch> Taught;
        std::vector<TInkCandidate> Candidates;
        std::string Expected;
    } cases[] = {
        {"nothing taught: the engines decide", {"milk", "milc"}, {}, {mail, milk}, "milk"},
        {"near and ahead of every other taught word",
         {"milk", "mall"},
         {{"mail", 0.5}, {"mall", 0.65}},
         {mail, milk, mall},
         "mail"},
        {"as near as another taught word: no lead",
         {"milk", "mall"},
         {{"mail", 0.5}, {"mall", 0.55}},
         {mail, milk, mall},
         "milk"},
        {"too far from its samples", {"milk", "mall"}, {{"mail", 0.65}}, {mail, milk}, "milk"},
        {"every engine read another word on its own", {"milk", "MILK"}, {{"mail", 0.5}}, {mail, milk}, "milk"},
        {"the engines read another word far better", {"milk", "mall"}, {{"mail", 0.5}}, {farOff, milk}, "milk"},
        {"the scribble engine read nothing", {"milk", ""}, {{"mail", 0.5}}, {mail, milk}, ""},
        {"close enough to be taken outright", {"milk", "mall"}, {{"mail", 0.3}}, {farOff, milk}, "mail"},
        {"close, but every engine read one other listed word", {"milk", "MILK"}, {{"mail", 0.3}}, {mail, milk}, "milk"},
        {"close, and the engines agree on no listed word",
         {"mial", "mial"},
         {{"mail", 0.3}},
         {farOff, milk, {"mial", false, false, false, {-1.0, -1.0}}},
         "mail"},
        {"samples alone never make a session-ending word",
         {"boy", "boy"},
         {{"bye", 0.01}},
         {bye, {"boy", true, false, false, {-2.0, -2.0}}},
         "boy"},
    };
    for (const Case &c : cases) {
        const TInkAnalysis a = TaughtAnalysis(c.Raw, c.Taught, c.Candidates);
        EXPECT_EQ(DecideWithSamples(a, t), c.Expected) << c.Why;
    }
}

TEST(InkRecognizerTest, TaughtInkIsReadAsItsWordAndOffersTheNextReadings)
{
    TempDir dir;
    TInkSampleStore(dir.str()).Keep("mail", {Word()});
    TInkSampleStore(dir.str()).Keep("Shutdown", {Word()});
    TTaughtInk taught(dir.str());
    taught.Refresh();

    TWordLists lists = CommandDispatchWordLists();
    lists.Common = false;
    lists.Extra = {"milk"};
    TFakeEngine a, b;
    a.Reading.Raw = "milk";
    b.Reading.Raw = "malk";
    a.Reading.Scores = b.Reading.Scores = {{"milk", -1.0}, {"mail", -4.0}, {"shutdown", -2.0}};
    TInkRecognizer r("default");
    r.Tuning = NeutralTuning();
    r.AddEngine(&a);
    r.AddEngine(&b);
    EXPECT_EQ(r.Recognize(Word(), lists), "milk"); // untaught: as the engines read it

    r.SetTaught(&taught);
    const TInkReading reading = r.Read(Word(), lists);
    // Both samples are the very ink; "shutdown" is nearest too, but samples never make it.
    EXPECT_EQ(reading.Word, "mail");
    ASSERT_FALSE(reading.Alternatives.empty());
    EXPECT_EQ(reading.Alternatives.front(), "milk");
    for (const std::string &w : reading.Alternatives) EXPECT_NE(LowerWord(w), "shutdown");
    EXPECT_LE(reading.Alternatives.size(), kMaxAlternatives);
}
