#pragma once
// The framed writing area of the editor's dialogs (the add/edit dialog's ink panel, the
// teaching window): a frame holding a widget named "writingArea" with the base colour
// behind it and a cross cursor, whose mouse events go to `events`.
#include <QString>

class QFrame;
class QObject;
class QSize;
class QWidget;

// The frame, a child of `parent`; `area` receives the writing area inside it.
QFrame *NewWritingPanel(QWidget *parent, const QString &accessibleName, const QSize &minimum, QObject *events,
                        QWidget *&area);
