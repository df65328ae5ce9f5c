#include "InkPad.h"

#include "platform/ink/TInkRecognizers.h"

TCollectorInkPad::TCollectorInkPad(QWidget *surface, TInkRecognizers &recognizers)
    : FRecognizers(recognizers), FCollector(&recognizers), FCommandLists(CommandDispatchWordLists(nullptr))
{
    FCollector.SetWidget(surface);
    FCollector.SetEnabled(true);
}

int TCollectorInkPad::RecognizerCount() { return FRecognizers.Count(); }

std::string TCollectorInkPad::RecognizeStrokes(TRecognitionMode mode)
{
    const TInkStrokes strokes = FCollector.Ink().Strokes();
    return strokes.ToString(mode == TRecognitionMode::Text ? TextInputWordLists() : FCommandLists);
}

void TCollectorInkPad::DeleteStrokes() { FCollector.Ink().DeleteStrokes(FCollector.Ink().Strokes()); }

void TCollectorInkPad::SetUserShortcuts(const TProgramProfileList *user)
{
    FCommandLists = CommandDispatchWordLists(user);
}
