#include "inkwindow/CommandWordLists.h"

#include "common/TempDir.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(CommandWordLists, InstalledApplicationsGiveTheirProgramAndOneWordName)
{
    TempDir tmp;
    ScopedEnv env;
    env.set("HOME", tmp.str());
    env.set("XDG_DATA_HOME", tmp.str() + "/user");
    env.set("XDG_DATA_DIRS", tmp.str() + "/system");
    auto entry = [&](const std::string &file, const std::string &body) {
        tmp.write(file, "[Desktop Entry]\nType=Application\n" + body);
    };
    entry("system/applications/org.gnome.gedit.desktop", "Name=Text Editor\nExec=/usr/bin/gedit --new-window %U\n");
    entry("system/applications/firefox-esr.desktop", "Name=Firefox\nExec=/usr/lib/firefox-esr/firefox-esr %u\n");
    entry("system/applications/gimp.desktop", "Name=GIMP\nExec=gimp-2.10 %U\n");
    entry("system/applications/themed.desktop", "Name=Themed\nExec=env GTK_THEME=Adwaita:dark themedapp\n");
    entry("system/applications/script.desktop", "Name=Notes\nExec=sh -c \"notes --x\"\n");
    entry("system/applications/helper.desktop", "Name=Helper\nNoDisplay=true\nExec=helperd\n");
    entry("system/applications/gone.desktop", "Name=Gone\nHidden=true\nExec=goneapp\n");
    entry("system/applications/off.desktop", "Name=Power Off\nExec=poweroff\n");
    entry("system/applications/restart.desktop", "Name=Reboot\nExec=/usr/bin/systemctl reboot\n");
    entry("system/applications/leave.desktop", "Name=Leave\nExec=sh -c \"gnome-session-quit --logout\"\n");
    entry("system/applications/org.example.Game.desktop", "Name=Space Game\nExec=flatpak run org.example.Game\n");
    // The user's entry of the same desktop id hides the system's.
    entry("system/applications/mail.desktop", "Name=Mail\nExec=sysmail\n");
    entry("user/applications/mail.desktop", "Name=Mail\nExec=mymail\n");

    std::vector<std::string> words = InstalledApplicationWords();
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"Firefox", "GIMP", "Mail", "Notes", "Themed", "firefox-esr", "gedit",
                                               "gimp-2.10", "mymail", "themedapp"}));

    // They join the command words only when given.
    const std::vector<std::string> apps{"gedit"};
    const TWordLists with = CommandDispatchWordLists(nullptr, &apps), without = CommandDispatchWordLists(nullptr);
    EXPECT_EQ(with.Commands.size(), without.Commands.size() + 1);
    EXPECT_EQ(with.Commands.back(), "gedit");
    EXPECT_EQ(with.SessionEnding, without.SessionEnding);
}

TEST(CommandWordLists, ShortcutsThatEndTheSessionAreKnownByCommandOrProgram)
{
    struct Case {
        std::string target, parameter;
        bool ends;
    } cases[] = {
        {"Internal:shutdown", "", true},
        {"xterm|Internal:logout", "", true},
        {"systemctl", "poweroff", true},
        {"/sbin/reboot", "", true},
        {"sh", "-c 'loginctl terminate-session self'", true},
        {"pkexec", "halt", true},
        {"xterm", "-e top", false},
        {"git", "init", false},
        {"https://example.com/shutdown-notes", "", false},
        {"Internal:open_desktop", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSessionEndingTarget(c.target, c.parameter), c.ends) << c.target << " " << c.parameter;
}

TEST(CommandWordLists, ShortcutsForOtherApplicationsAreNoCommandWords)
{
    TShortcutList user;
    const std::pair<const char *, const char *> items[] = {
        {"everywhere", ""}, {"geditword", "gedit"}, {"termword", "XTerm;Navigator"}};
    for (const auto &[word, apps] : items) {
        auto p = TShortcut::CreateNew("prog", TProgramType::ptProcess, "");
        p->HeaderName = word;
        p->Applications = SplitApplicationIds(apps);
        user.Add(std::move(p));
    }
    auto has = [](const TWordLists &l, const std::string &w) {
        return std::find(l.Commands.begin(), l.Commands.end(), w) != l.Commands.end();
    };
    const TWordLists none = CommandDispatchWordLists(&user);
    EXPECT_TRUE(has(none, "everywhere"));
    EXPECT_FALSE(has(none, "geditword"));
    EXPECT_FALSE(has(none, "termword"));
    const TWordLists term = CommandDispatchWordLists(&user, nullptr, {"xterm", "UXTerm"});
    EXPECT_TRUE(has(term, "everywhere"));
    EXPECT_FALSE(has(term, "geditword"));
    EXPECT_TRUE(has(term, "termword"));
}
