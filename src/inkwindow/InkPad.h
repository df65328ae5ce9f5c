#pragma once
// The ink window's writing area on the program's ink platform: a collector bound to the
// area and the program's recognizer collection, reading with the user's taught samples
// (those of the data folder in use at each recognition). Engine failures are absorbed
// here into the values the window's steps expect (see IInkPad).
#include "InkWindowPorts.h"

#include <QWidget> // complete for the collector's widget pointer

#include "ink/TInkCollector.h"
#include "inkwindow/CommandWordLists.h"

class TInkRecognizers;

class TCollectorInkPad : public IInkPad {
public:
    // Binds a collector to `surface` and enables it; `recognizers` is borrowed.
    TCollectorInkPad(QWidget *surface, TInkRecognizers &recognizers);

    int RecognizerCount() override;
    std::string RecognizeStrokes(TRecognitionMode mode) override;
    bool CollectingInk() override;
    void DeleteStrokes() override;
    void SetUserShortcuts(const TShortcutList *user) override;
    void SetApplicationWords(std::vector<std::string> words) override;
    std::vector<std::string> LastAlternatives() override { return FLastAlternatives; }
    bool KeepLastInk(const std::string &word) override;
    void SetFrontApplication(const std::vector<std::string> &front) override;
    void SetInkColour(std::uint32_t argb) override { FCollector.SetInkColor(QColor::fromRgba(argb)); }

    // The number of strokes collected so far.
    int StrokeCount() { return FCollector.Ink().StrokeCount(); }

private:
    TInkRecognizers &FRecognizers;
    TInkCollector FCollector;
    const TShortcutList *FUser = nullptr;
    std::vector<std::string> FApplications;
    std::vector<std::string> FFront;
    TWordLists FCommandLists;
    TInkStrokeList FLastInk; // what RecognizeStrokes read last
    std::vector<std::string> FLastAlternatives;
};
