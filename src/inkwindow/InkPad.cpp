#include "InkPad.h"

#include "diag/TraceChannel.h"
#include "ink/InkSampleStore.h"
#include "ink/TInkRecognizers.h"
#include "settings/UserDataFolder.h"

#include <exception>

TCollectorInkPad::TCollectorInkPad(QWidget *surface, TInkRecognizers &recognizers)
    : FRecognizers(recognizers),
      FCollector(&recognizers),
      FCommandLists(CommandDispatchWordLists(nullptr))
{
    FCollector.SetWidget(surface);
    FCollector.SetEnabled(true);
    FRecognizers.SetSampleSkipReport([](const std::string &message) { TraceMessage(message); });
}

int TCollectorInkPad::RecognizerCount()
{
    try {
        return FRecognizers.Count();
    } catch (const std::exception &) {
        return 0;
    }
}

std::string TCollectorInkPad::RecognizeStrokes(TRecognitionMode mode)
{
    FLastAlternatives.clear();
    try {
        const TInkStrokes strokes = FCollector.Ink().Strokes();
        FLastInk = strokes.Items();
        FRecognizers.UseSamples(InkSamplesFolderPath());
        TInkReading reading = strokes.Read(mode == TRecognitionMode::Text ? TextInputWordLists() : FCommandLists);
        FLastAlternatives = std::move(reading.Alternatives);
        return reading.Word;
    } catch (const std::exception &) {
        return std::string(); // an engine failure reads as no text
    }
}

bool TCollectorInkPad::KeepLastInk(const std::string &word)
{
    try {
        TInkSampleStore(InkSamplesFolderPath()).Keep(word, {FLastInk});
        FLastAlternatives.clear();
        return true;
    } catch (const std::exception &e) {
        TraceMessage(std::string("The ink was not kept as a sample of \"") + word + "\": " + e.what());
        return false;
    }
}

bool TCollectorInkPad::CollectingInk() { return FCollector.CollectingInk(); }

void TCollectorInkPad::DeleteStrokes() { FCollector.Ink().DeleteStrokes(FCollector.Ink().Strokes()); }

void TCollectorInkPad::SetUserShortcuts(const TShortcutList *user)
{
    FUser = user;
    FCommandLists = CommandDispatchWordLists(FUser, &FApplications);
}

void TCollectorInkPad::SetApplicationWords(std::vector<std::string> words)
{
    FApplications = std::move(words);
    FCommandLists = CommandDispatchWordLists(FUser, &FApplications);
}
