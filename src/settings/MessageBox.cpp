#include "MessageBox.h"

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton, const TModalRun &run,
                                           Qt::TextFormat format)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(format);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(run ? run(box) : box.exec());
}
