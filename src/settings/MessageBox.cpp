#include "MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

int MessageBoxTitleWidth(const QString &caption)
{
    // Window managers draw titles in a bold face of about the desktop's size, beside an
    // icon and up to four buttons; the room they take is counted generously.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    constexpr int kTitleBarRoom = 160;
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarRoom;
}

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton, const TModalRun &run,
                                           Qt::TextFormat format)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(format);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    // A box narrower than its title would have the title cut short ("Quo... Deza"): an
    // empty item as wide as the title, in the buttons' row, keeps the box that wide.
    // A title longer than the screen is wide is left to the window manager: the box
    // keeps room for its own margins and frame.
    constexpr int kScreenMargin = 100;
    int width = MessageBoxTitleWidth(caption);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() - kScreenMargin);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount() - 1, 0, 1,
                      grid->columnCount());
    return static_cast<QMessageBox::StandardButton>(run ? run(box) : box.exec());
}
