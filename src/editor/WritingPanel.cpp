#include "WritingPanel.h"

#include <QFrame>
#include <QSize>
#include <QVBoxLayout>

QFrame *NewWritingPanel(QWidget *parent, const QString &accessibleName, const QSize &minimum, QObject *events,
                        QWidget *&area)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    area = new QWidget(frame);
    area->setObjectName(QStringLiteral("writingArea"));
    area->setAccessibleName(accessibleName);
    area->setMinimumSize(minimum);
    area->setAutoFillBackground(true);
    area->setBackgroundRole(QPalette::Base);
    area->setCursor(Qt::CrossCursor);
    area->installEventFilter(events);
    layout->addWidget(area);
    return frame;
}
