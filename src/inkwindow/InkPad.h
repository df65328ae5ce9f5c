#pragma once
// The ink window's writing area on the program's ink platform: a collector bound to the
// area and the program's recognizer collection.
#include "InkWindowPorts.h"

#include <QWidget> // complete for the collector's widget pointer

#include "platform/ink/InkWordLists.h"
#include "platform/ink/TInkCollector.h"

class TInkRecognizers;

class TCollectorInkPad : public IInkPad {
public:
    // Binds a collector to `surface` and enables it; `recognizers` is borrowed.
    TCollectorInkPad(QWidget *surface, TInkRecognizers &recognizers);

    int RecognizerCount() override;
    std::string RecognizeStrokes(TRecognitionMode mode) override;
    bool CollectingInk() override { return FCollector.CollectingInk(); }
    void DeleteStrokes() override;
    void SetUserShortcuts(const TProgramProfileList *user) override;

private:
    TInkRecognizers &FRecognizers;
    TInkCollector FCollector;
    TWordLists FCommandLists;
};
