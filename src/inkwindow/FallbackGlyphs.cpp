#include "FallbackGlyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon DrawnIcon(TGlyph glyph, const QColor &ink)
{
    // What is drawn inside a disc of ink: the other end of the scale.
    const QColor onInk = qGray(ink.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
    QIcon icon;
    for (int size : {16, 22, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        switch (glyph) {
        case TGlyph::Write: {
            p.setPen(pen);
            p.setBrush(QColor(250, 210, 80));
            QPolygonF pencil({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)});
            p.drawPolygon(pencil);
            break;
        }
        case TGlyph::Stop:
            p.setPen(QPen(ink, 1.2));
            p.setBrush(QColor(210, 40, 40));
            p.drawRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
            break;
        case TGlyph::Minimize:
            p.setPen(pen);
            p.drawLine(QPointF(4, 12.5), QPointF(12, 12.5));
            p.drawLine(QPointF(8, 3), QPointF(8, 9.5));
            p.drawLine(QPointF(5.5, 7), QPointF(8, 9.5));
            p.drawLine(QPointF(10.5, 7), QPointF(8, 9.5));
            break;
        case TGlyph::Help: {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            QFont f = p.font();
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.setPen(onInk);
            p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case TGlyph::App: {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 236, 120));
            p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
            QPainterPath stroke;
            stroke.moveTo(2.5, 11);
            stroke.cubicTo(5, 3, 7, 14, 9, 7);
            stroke.cubicTo(10, 4, 12, 10, 13.5, 6);
            p.setPen(QPen(QColor(40, 40, 120), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(stroke);
            break;
        }
        case TGlyph::Add:
            p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case TGlyph::Options: {
            // A cog wholly in ink (ring and eight teeth), so that it reads as one on light
            // and dark backgrounds alike.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ink, 2.0));
            p.drawEllipse(QPointF(8, 8), 3.6, 3.6);
            p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::FlatCap));
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(8, 8);
                p.rotate(45.0 * i);
                p.drawLine(QPointF(4.4, 0), QPointF(7, 0));
                p.restore();
            }
            break;
        }
        case TGlyph::Open: {
            p.setPen(pen);
            p.setBrush(QColor(240, 200, 90));
            QPolygonF folder(
                {QPointF(2, 4), QPointF(6, 4), QPointF(7.5, 5.5), QPointF(14, 5.5), QPointF(14, 13), QPointF(2, 13)});
            p.drawPolygon(folder);
            break;
        }
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon ThemedIcon(const char *themeName, TGlyph fallback, const QColor &ink)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), DrawnIcon(fallback, ink));
}
