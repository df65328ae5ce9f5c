#include "inkwindow/BuiltInCommands.h"
#include "base/InstalledData.h"
#include "base/StrUtil.h"
#include "inkwindow/BuiltInWordsDialog.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>

TEST(BuiltInCommands, EntriesInOrder)
{
    const auto list = BuiltInCommands();
    ASSERT_EQ(list->Count(), 41);
    EXPECT_EQ(list.get(), BuiltInCommands().get()); // one list for the whole run
    const std::vector<std::pair<int, std::pair<std::string, std::string>>> spots = {
        {0, {"IE", "iexplore"}},
        {2, {"mail", "outlook|WinMail|oexpress"}},
        {8, {"note", "onenote|StikyNot|notepad"}},
        {24, {"web", "firefox|ie"}},
        {25, {"search", kSearchAddress}},
        {27, {"www", kSearchAddress}},
        {28, {"CP", "Internal:open_cp"}},
        {33, {"Shutdown", "Internal:shutdown"}},
        {40, {"computer", "Internal:Open_Computer_Management"}},
    };
    for (const auto &[i, entry] : spots) {
        const TShortcut &p = *list->Items(i);
        EXPECT_EQ(p.HeaderName, entry.first);
        EXPECT_EQ(p.ProgramName, entry.second);
        EXPECT_EQ(p.ProgramType, TProgramType::ptProcess);
        EXPECT_TRUE(p.Parameter.empty());
        EXPECT_EQ(p.Key.size(), 38u);
    }
    EXPECT_EQ(std::string(kSearchAddress).rfind("https://", 0), 0u);
}

TEST(BuiltInCommands, DescribeCommandTarget)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"outlook|WinMail|oexpress", "outlook or WinMail or oexpress"},
        {"Internal:open_cp", "Open Control Panel"},
        {"Internal:open_DESKTOP", "Open  DESKTOP"},
        {"Internal:Power_Settings", "Power Settings"},
        {"Internal:reboot", "reboot"},
        {"iexplore", "iexplore"},
        {"Internal:Open_AddRemoveSoftware", "Open  AddRemoveSoftware"},
        {"Internal:Open_Computer_Management", "Open  Computer Management"},
    };
    for (const auto &[in, want] : cases) EXPECT_EQ(DescribeCommandTarget(in), want) << in;
}

TEST(BuiltInCommands, PadToWidthNeverCuts)
{
    EXPECT_EQ(PadToWidth("IE", 17), "IE" + std::string(15, ' '));
    EXPECT_EQ(PadToWidth("seventeen-chars!!", 17), "seventeen-chars!!");
    EXPECT_EQ(PadToWidth("eighteen-chars!!!!", 17), "eighteen-chars!!!!");
}

TEST(BuiltInCommands, CommandListHas43Lines)
{
    const auto lines = CommandListLines();
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "List of Available Commands");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "IE" + std::string(15, ' ') + "\t\t\tiexplore");
    EXPECT_EQ(lines[4], "mail" + std::string(13, ' ') + "\t\t\toutlook or WinMail or oexpress");
    EXPECT_EQ(lines[42], "computer" + std::string(9, ' ') + "\t\t\tOpen  Computer Management");
}

TEST(CommandListWindow, LayoutAndText)
{
    TBuiltInWordsDialog w;
    EXPECT_EQ(w.windowTitle(), "Deza version Commands");
    EXPECT_EQ(w.size(), QSize(455, 438));
    EXPECT_EQ(w.wordsView->geometry(), QRect(8, 8, 438, 377));
    EXPECT_TRUE(w.wordsView->isReadOnly());
    EXPECT_EQ(w.closeButton->text(), "closeButton");
    EXPECT_EQ(w.closeButton->geometry(), QRect(371, 399, 75, 25));
    EXPECT_TRUE(w.closeButton->isDefault());
    const QStringList lines = w.wordsView->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 43);
    EXPECT_EQ(lines[39].toStdString(), "uninstall" + std::string(8, ' ') + "\t\t\tOpen  AddRemoveSoftware");
    w.show();
    w.closeButton->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(BuiltInCommands, EveryWordTheHelpPageNamesAsBuiltInIsBuiltIn)
{
    QFile page(QString::fromStdString(QvDataFile("QvrnDeza.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QRegularExpression word(QStringLiteral("<code class=\"word\">([^<]+)</code>"));
    int named = 0;
    for (auto it = word.globalMatch(html); it.hasNext(); ++named) {
        const std::string w = it.next().captured(1).toStdString();
        bool builtIn = false;
        for (int i = 0; i < BuiltInCommands()->Count(); ++i)
            builtIn = builtIn || SameTextAscii(BuiltInCommands()->Items(i)->HeaderName, w);
        EXPECT_TRUE(builtIn) << w << " is named as a built-in word";
    }
    EXPECT_GE(named, 5);
}
