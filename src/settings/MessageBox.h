#pragma once
// Message boxes: one box of a caption, a text and standard buttons, run modally, the
// chosen button answered; the windows of the program show their boxes through it.
#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// How a box is run modally; it answers the box's exec() result. Empty: the box's own
// exec(). A box over the ink window passes the modal protocol, ModalRun(host) of
// exec/ModalHost.h.
using TModalRun = std::function<int(QDialog &box)>;

// The width a message box needs for its title bar to show `caption` whole.
int MessageBoxTitleWidth(const QString &caption);

// Shows a message box over `parent` (borrowed, may be null) with `defaultButton` as the
// default (NoButton: the one Qt picks), runs it with `run` and answers the button chosen.
// Escape and the close box answer the box's escape button (No of Yes | No, Ok of Ok).
// `format` is how the text is read (plain, rich, or guessed by Qt). The box is at least
// MessageBoxTitleWidth wide (and at most as wide as the screen allows).
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                           const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                           const TModalRun &run = {}, Qt::TextFormat format = Qt::AutoText);
