#pragma once
// The ink collector: bound to a widget, it captures the strokes written on it with the
// mouse, a pen (with pressure where the tablet reports it) or a finger (through the
// mouse events Qt makes from touches), time-stamps their points, and draws them on the
// widget, smoothly and antialiased, as they are written.
//
// The widget keeps receiving its own mouse-press and mouse-release events (the
// collector only watches them), so it can drive a recognition delay from them.
//   auto collector = std::make_unique<TInkCollector>();
//   collector->SetWidget(panel);      // hWnd
//   collector->SetEnabled(true);      // Enabled
//   ... collector->Ink().Strokes().Recognize(); collector->CollectingInk(); ...
#include "ink/TInk.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;
class TInkOverlay;

class TInkCollector : public QObject {
public:
    // `recognizers` (borrowed) serves the ink's Recognize; the program's collection when null.
    explicit TInkCollector(TInkRecognizers *recognizers = nullptr, QObject *parent = nullptr);
    ~TInkCollector() override;

    // Binds the collector to a widget (null unbinds). Any stroke being written is dropped.
    void SetWidget(QWidget *widget);
    QWidget *Widget() const { return FWidget; }
    void SetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }

    TInk &Ink() { return FInk; }
    // True while the pen is down and a stroke is being collected.
    bool CollectingInk() const { return FCollecting; }

    // Sets the ink's colour. Until one is set, the ink takes the text colour of the
    // background it is drawn on (that of the bound widget, or of the nearest parent that
    // fills its background), or black or white where that colour does not stand out
    // from the background by 4.5:1.
    void SetInkColor(const QColor &color);
    void SetInkWidth(double width);
    QColor InkColor() const { return PaintColor(); }
    double InkWidth() const { return FWidth; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BeginStroke(const QPointF &pos, float pressure);
    void AddPoint(const QPointF &pos, float pressure);
    void EndStroke();
    void Repaint();

    friend class TInkOverlay;
    TInk FInk;
    QPointer<QWidget> FWidget;
    QPointer<TInkOverlay> FOverlay; // child of the widget, gone with it
    bool FEnabled = false;
    bool FCollecting = false;
    bool FTabletStroke = false;
    TInkStroke FCurrent;
    QElapsedTimer FClock;
    qint64 FClockBase = 0;
    QColor FColor = Qt::black;
    bool FColorSet = false;
    // The colour the ink is painted in now.
    QColor PaintColor() const;
    double FWidth = 3.0;
};
