#include "app/ProductIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

// The programs' windows carry the icon installed beside them (share/icons/hicolor/ next
// to bin/, in the build tree as in the package), in every size the desktop asks for.
TEST(ProductIcon, TheIconBesideTheProgramInEverySize)
{
    const QStringList themePaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({}); // no installed copy stands in for the one beside
    const QIcon icon = ProductIcon();
    QIcon::setThemeSearchPaths(themePaths);
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_FALSE(icon.pixmap(QSize(48, 48)).isNull());
}

TEST(ProductIcon, TheApplicationTakesTheDesktopEntryAndTheIcon)
{
    UseProductIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("io.github.quorvane.Quorvane"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}
