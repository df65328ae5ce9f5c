#include "InkPad.h"

#include "ink/TInkRecognizers.h"

#include <exception>

TCollectorInkPad::TCollectorInkPad(QWidget *surface, TInkRecognizers &recognizers)
    : FRecognizers(recognizers),
      FCollector(&recognizers),
      FCommandLists(CommandDispatchWordLists(nullptr))
{
    FCollector.SetWidget(surface);
    FCollector.SetEnabled(true);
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
    try {
        const TInkStrokes strokes = FCollector.Ink().Strokes();
        return strokes.Recognize(mode == TRecognitionMode::Text ? TextInputWordLists() : FCommandLists);
    } catch (const std::exception &) {
        return std::string(); // an engine failure reads as no text
    }
}

bool TCollectorInkPad::CollectingInk() { return FCollector.CollectingInk(); }

void TCollectorInkPad::DeleteStrokes() { FCollector.Ink().DeleteStrokes(FCollector.Ink().Strokes()); }

void TCollectorInkPad::SetUserShortcuts(const TShortcutList *user)
{
    FUser = user;
    FCommandLists = CommandDispatchWordLists(FUser, &FApplications, FFront);
}

void TCollectorInkPad::SetApplicationWords(std::vector<std::string> words)
{
    FApplications = std::move(words);
    FCommandLists = CommandDispatchWordLists(FUser, &FApplications, FFront);
}

void TCollectorInkPad::SetFrontApplication(const std::vector<std::string> &front)
{
    if (front == FFront) return;
    FFront = front;
    FCommandLists = CommandDispatchWordLists(FUser, &FApplications, FFront);
}
