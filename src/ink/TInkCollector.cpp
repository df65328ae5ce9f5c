#include "ink/TInkCollector.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double luminanceOf(const QColor &c)
{
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrastOf(const QColor &a, const QColor &b)
{
    const double la = luminanceOf(a), lb = luminanceOf(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Transparent child covering the bound widget; paints the ink above the widget's own
// content and lets every mouse event through to the widget.
class TInkOverlay : public QWidget {
public:
    TInkOverlay(QWidget *parent, TInkCollector *collector) : QWidget(parent), FCollector(collector)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent->rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QColor color = FCollector->PaintColor();
        auto draw = [&](const TInkStroke &s) {
            if (s.Points.empty()) return;
            const double w = FCollector->FWidth;
            if (s.Points.size() == 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(color);
                p.drawEllipse(QPointF(s.Points[0].X, s.Points[0].Y), w / 2, w / 2);
                return;
            }
            // Segment by segment, so that pen pressure can vary the width; the midpoints
            // joined by quadratic curves keep the line smooth.
            p.setBrush(Qt::NoBrush);
            QPointF prevMid(s.Points[0].X, s.Points[0].Y);
            for (size_t i = 1; i < s.Points.size(); ++i) {
                const QPointF a(s.Points[i - 1].X, s.Points[i - 1].Y), b(s.Points[i].X, s.Points[i].Y);
                const QPointF mid = (a + b) / 2;
                const float pr = s.Points[i].Pressure;
                const double width = pr >= 0 ? w * (0.4 + 1.2 * static_cast<double>(pr)) : w;
                p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                QPainterPath path(prevMid);
                if (i == 1) path.lineTo(mid);
                else path.quadTo(a, mid);
                if (i + 1 == s.Points.size()) path.lineTo(b);
                p.drawPath(path);
                prevMid = mid;
            }
        };
        for (const auto &s : FCollector->FInk.StrokeList()) draw(s);
        if (FCollector->FCollecting) draw(FCollector->FCurrent);
    }

private:
    TInkCollector *FCollector;
};

TInkCollector::TInkCollector(TInkRecognizers *recognizers, QObject *parent) : QObject(parent), FInk(recognizers)
{
    FInk.OnChange = [this] {
        if (FInk.StrokeCount() == 0 && !FCollecting) FClock.invalidate();
        Repaint();
    };
}

TInkCollector::~TInkCollector() { SetWidget(nullptr); }

void TInkCollector::SetWidget(QWidget *widget)
{
    if (FWidget) {
        FWidget->removeEventFilter(this);
        delete FOverlay;
    }
    FOverlay = nullptr;
    FCollecting = false;
    FTabletStroke = false;
    FCurrent.Points.clear();
    FWidget = widget;
    if (widget != nullptr) {
        FOverlay = new TInkOverlay(widget, this);
        widget->installEventFilter(this);
        widget->setAttribute(Qt::WA_TabletTracking, false);
    }
}

void TInkCollector::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    if (!enabled && FCollecting) EndStroke();
}

void TInkCollector::SetInkColor(const QColor &color)
{
    FColor = color;
    FColorSet = true;
    Repaint();
}

QColor TInkCollector::PaintColor() const
{
    if (FColorSet || FWidget == nullptr) return FColor;
    const QWidget *back = FWidget;
    while (!back->autoFillBackground() && !back->isWindow() && back->parentWidget() != nullptr)
        back = back->parentWidget();
    const QColor background = back->palette().color(back->backgroundRole());
    const QColor text = back->palette().color(back->foregroundRole());
    if (contrastOf(text, background) >= 4.5) return text;
    return contrastOf(Qt::black, background) >= contrastOf(Qt::white, background) ? QColor(Qt::black)
                                                                                  : QColor(Qt::white);
}

void TInkCollector::SetInkWidth(double width)
{
    FWidth = width;
    Repaint();
}

void TInkCollector::Repaint()
{
    if (FOverlay != nullptr) FOverlay->update();
}

void TInkCollector::BeginStroke(const QPointF &pos, float pressure)
{
    if (!FClock.isValid() || FInk.StrokeCount() == 0) {
        FClock.start();
        FClockBase = 0;
    }
    FCollecting = true;
    FCurrent.Points.clear();
    AddPoint(pos, pressure);
}

void TInkCollector::AddPoint(const QPointF &pos, float pressure)
{
    TInkPoint p;
    p.X = pos.x();
    p.Y = pos.y();
    p.T = FClock.elapsed() - FClockBase;
    p.Pressure = pressure;
    if (!FCurrent.Points.empty()) {
        const TInkPoint &last = FCurrent.Points.back();
        if (last.X == p.X && last.Y == p.Y) return;
    }
    FCurrent.Points.push_back(p);
    Repaint();
}

void TInkCollector::EndStroke()
{
    FCollecting = false;
    FTabletStroke = false;
    TInkStroke s = std::move(FCurrent);
    FCurrent.Points.clear();
    if (!s.Points.empty()) FInk.AddStroke(std::move(s));
    else Repaint();
}

bool TInkCollector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FWidget) return false;
    switch (event->type()) {
    case QEvent::Resize:
        if (FOverlay != nullptr) {
            FOverlay->setGeometry(FWidget->rect());
            FOverlay->raise();
        }
        break;
    case QEvent::ChildAdded:
        if (FOverlay != nullptr) FOverlay->raise();
        break;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        if (!FEnabled) break;
        auto *te = static_cast<QTabletEvent *>(event);
        const float pr = static_cast<float>(te->pressure());
        if (event->type() == QEvent::TabletPress) {
            FTabletStroke = true;
            BeginStroke(te->position(), pr);
        } else if (event->type() == QEvent::TabletMove) {
            if (FCollecting && FTabletStroke) AddPoint(te->position(), pr);
        } else if (FCollecting && FTabletStroke) {
            AddPoint(te->position(), pr);
            EndStroke();
        }
        // Not accepted: Qt then also delivers the matching mouse events to the widget.
        te->ignore();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (FEnabled && !FTabletStroke && me->button() == Qt::LeftButton) BeginStroke(me->position(), -1.0f);
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (FCollecting && !FTabletStroke && (me->buttons() & Qt::LeftButton)) AddPoint(me->position(), -1.0f);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (FCollecting && !FTabletStroke && me->button() == Qt::LeftButton) {
            AddPoint(me->position(), -1.0f);
            EndStroke();
        }
        break;
    }
    default: break;
    }
    return false;
}
