#include "app/ProductIcon.h"

#include "base/InstalledData.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSize>
#include <QString>

QIcon ProductIcon()
{
    QIcon beside;
    const QString hicolor = QString::fromStdString(QvDataDir()) + QStringLiteral("/../icons/hicolor/");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = hicolor + QStringLiteral("%1x%1/apps/" QV_APP_ID ".png").arg(size);
        if (QFile::exists(file)) beside.addFile(file, QSize(size, size));
    }
    return QIcon::fromTheme(QStringLiteral(QV_APP_ID), beside);
}

void UseProductIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(QV_APP_ID));
    QApplication::setWindowIcon(ProductIcon());
}
