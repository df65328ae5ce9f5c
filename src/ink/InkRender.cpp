#include "ink/InkRender.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QImage RenderInk(const TInkStrokeList &strokes, double penWidth, int margin, double scale)
{
    const TInkBounds b = InkBounds(strokes);
    const int w = std::clamp(static_cast<int>(std::ceil(b.Width() * scale)) + 2 * margin, 2 * margin + 1, 8000);
    const int h = std::clamp(static_cast<int>(std::ceil(b.Height() * scale)) + 2 * margin, 2 * margin + 1, 8000);
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    auto map = [&](const TInkPoint &pt) {
        return QPointF((pt.X - b.Left) * scale + margin, (pt.Y - b.Top) * scale + margin);
    };
    for (const auto &s : strokes) {
        if (s.Points.empty()) continue;
        if (s.Points.size() == 1) {
            p.drawPoint(map(s.Points.front()));
            continue;
        }
        QPainterPath path(map(s.Points.front()));
        for (size_t i = 1; i < s.Points.size(); ++i) path.lineTo(map(s.Points[i]));
        p.drawPath(path);
    }
    p.end();
    return img;
}
