#include "update/UpdateCheckDialog.h"

#include "LocalServers.h"
#include "base/CommandLine.h"
#include "common/Doubles.h"
#include "common/EventLoop.h"
#include "common/TempDir.h"
#include "common/TraceRecorder.h"
#include "platform/ini/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <mutex>
#include <optional>

namespace {

// Records what the dialog asked the desktop to open.
constexpr const char *kFirstPath = "/updates/qvliteupdate.ini";
constexpr const char *kThirdPath = "/mirror/updates/qvliteupdate.ini";
constexpr const char *kSite = "https://quorvane.org";

// The first and third update servers on one loopback server; each path answers the
// queued replies in turn, the last one for good.
class UpdateCheckTest : public ::testing::Test {
protected:
    struct TReply {
        int Status;
        std::string Body;
    };

    UpdateCheckTest()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) Env.unset(name);
        for (const char *path : {kFirstPath, kThirdPath}) {
            Server.Http.Get(path, [this, path = std::string(path)](const httplib::Request &, httplib::Response &res) {
                std::lock_guard lock(M);
                ++Hits[path];
                auto &queue = Replies[path];
                const TReply reply = queue.empty() ? TReply{404, "none"} : queue.front();
                if (queue.size() > 1) queue.erase(queue.begin());
                res.status = reply.Status;
                res.set_content(reply.Body, "text/plain");
            });
        }
        Server.Start();
        Sites.FirstServer = Server.Url(kFirstPath);
        Sites.ThirdServer = Server.Url(kThirdPath);
        Sites.ProductSite = kSite;
    }

    void Serve(const std::string &path, std::vector<TReply> replies)
    {
        std::lock_guard lock(M);
        Replies[path] = std::move(replies);
    }
    int HitsOf(const std::string &path)
    {
        std::lock_guard lock(M);
        return Hits[path];
    }

    ScopedEnv Env;
    TLocalHttpServer Server;
    TUpdateSites Sites;
    TShellDouble Shell;
    std::mutex M;
    std::map<std::string, std::vector<TReply>> Replies;
    std::map<std::string, int> Hits;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(UpdateCheckTest, DialogControlsAndCaptions)
{
    TUpdateCheckDialog dlg(Shell, nullptr, Sites);
    EXPECT_EQ(dlg.windowTitle(), "Check Updates - Quorvane");
    EXPECT_EQ(dlg.headerLabel->text(), "Update - Quorvane");
    EXPECT_TRUE(dlg.headerLabel->font().bold());
    EXPECT_EQ(dlg.serverVersionLabel->text(), "0.0");
    EXPECT_EQ(dlg.installedVersionLabel->text(), QString::fromLatin1(QvVersion())) << "the version --version prints";
    EXPECT_TRUE(dlg.closeButton->isDefault());
    EXPECT_FALSE(dlg.openSiteButton->autoDefault() || dlg.checkButton->autoDefault());
    EXPECT_EQ(dlg.openSiteButton->text(), "Update Site");
    EXPECT_EQ(dlg.checkButton->text(), "Check");
    EXPECT_EQ(dlg.closeButton->text(), "Close");
    EXPECT_TRUE(dlg.logView->isReadOnly());
    EXPECT_EQ(dlg.logView->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(dlg.SiteAddress, kSite);
    EXPECT_TRUE(dlg.LogLines().empty());
}

TEST_F(UpdateCheckTest, UpdateDocumentsAndWhatTheyShow)
{
    struct Case {
        const char *document;
        Lines log;
        const char *label;
        bool bold;
        Lines opened;
    };
    // This build is 0.1.0 (the project's version); versions compare number by number.
    ASSERT_STREQ(QvVersion(), "0.1.0");
    const Case cases[] = {
        // no version: Msg and URLToOpen are not looked at
        {"[Update]\nMsg=Hello\nURLToOpen=https://quorvane.org/news\n",
         {"You are using the latest version"},
         "0.1.0",
         false,
         {}},
        {"[Update]\nversion=0.2\nMsg= Faster ink \nURLToOpen=https://quorvane.org/download\n",
         {"New Version Available : ", " ", "Faster ink"},
         "0.2",
         true,
         {"https://quorvane.org/download"}},
        {"[update]\nVERSION= 0.1.1 \n", {"New Version Available : ", " "}, "0.1.1", true, {}},
        {"[Update]\nversion=0.10\n", {"New Version Available : ", " "}, "0.10", true, {}},
        {"[Update]\nversion=0.1.0\nMsg=Hello\nURLToOpen=https://quorvane.org/news\n",
         {"You are using the latest version : ", " "},
         "0.1.0",
         false,
         {}},
        {"[Update]\nversion=0.1\n", {"You are using the latest version : ", " "}, "0.1.0", false, {}},
        {"[Update]\nversion=0.0.9\n", {"You are using the latest version : ", " "}, "0.1.0", false, {}},
        // not a number: no comparison, the rest applies
        {"[Update]\nversion=abc\nMsg=Read this\nURLToOpen=http://quorvane.org/notes\n",
         {"Read this"},
         "0.0",
         false,
         {"http://quorvane.org/notes"}},
    };
    for (const auto &c : cases) {
        Serve(kFirstPath, {{200, c.document}});
        TShellDouble shell;
        TUpdateCheckDialog dlg(shell, nullptr, Sites);
        EXPECT_TRUE(dlg.CheckAllServers()) << c.document;
        EXPECT_EQ(dlg.LogLines(), c.log) << c.document;
        EXPECT_EQ(dlg.serverVersionLabel->text().toStdString(), c.label) << c.document;
        EXPECT_EQ(dlg.serverVersionLabel->font().bold(), c.bold) << c.document;
        EXPECT_EQ(shell.Targets(), c.opened) << c.document;
        EXPECT_EQ(dlg.SiteAddress, c.opened.empty() ? kSite : c.opened.front());
    }
    EXPECT_EQ(HitsOf(kFirstPath), static_cast<int>(std::size(cases))); // the first try answered each time
    EXPECT_EQ(HitsOf(kThirdPath), 0);
}

TEST_F(UpdateCheckTest, OtherSchemesOfUrlToOpenAreRefused)
{
    for (const std::string url : {"ftp://quorvane.org/setup", "file:///etc/passwd", "javascript:alert(1)"}) {
        Serve(kFirstPath, {{200, "[Update]\nversion=2.5\nURLToOpen=" + url + "\n"}});
        TUpdateCheckDialog dlg(Shell, nullptr, Sites);
        try {
            dlg.RunCheck();
            ADD_FAILURE() << url << " was accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(std::string(e.what()), "\"" + url + "\" is not a valid URL");
        }
        EXPECT_EQ(dlg.SiteAddress, kSite) << url;
        EXPECT_TRUE(dlg.checkButton->isEnabled() && dlg.closeButton->isEnabled());
    }
    EXPECT_TRUE(Shell.Calls.empty());
}

TEST_F(UpdateCheckTest, AllThreeServersFailing)
{
    // The first server refuses twice; the third answers, but not with an update document.
    Serve(kFirstPath, {{503, "busy"}});
    Serve(kThirdPath, {{200, "<html><body>Sign in to the network</body></html>"}});
    TUpdateCheckDialog dlg(Shell, nullptr, Sites);
    dlg.serverVersionLabel->setText("2.2");
    Lines trail;
    QObject::connect(&dlg, &TUpdateCheckDialog::LogLineAdded,
                     [&](const QString &line) { trail.push_back(line.toStdString()); });

    EXPECT_FALSE(dlg.CheckAllServers());
    const std::string failure = "Please check https://quorvane.org for updates.";
    EXPECT_EQ(trail,
              (Lines{"Trying Update Server - 1", "Server - 1 Failed.", "Trying Update Server - 2", "Server - 2 Failed.",
                     "Trying Update Server - 3", "Server - 3 Failed.", "Check Updates Failed.", failure}));
    EXPECT_EQ(dlg.LogLines(), (Lines{"Check Updates Failed.", failure}));
    EXPECT_EQ(dlg.serverVersionLabel->text(), "2.2");
    EXPECT_EQ(HitsOf(kFirstPath), 2);
    EXPECT_EQ(HitsOf(kThirdPath), 1);

    // Unreachable servers end the same way.
    TRefusingPort nobody;
    TUpdateSites unreachable{nobody.Url(kFirstPath), nobody.Url(kThirdPath), kSite};
    TUpdateCheckDialog dlg2(Shell, nullptr, unreachable);
    EXPECT_FALSE(dlg2.CheckAllServers());
    EXPECT_EQ(dlg2.LogLines(), (Lines{"Check Updates Failed.", failure}));
}

TEST_F(UpdateCheckTest, LaterAttemptsTakeOver)
{
    Serve(kFirstPath, {{500, "oops"}, {200, "[Update]\nversion=0.1.0\n"}});
    TUpdateCheckDialog dlg(Shell, nullptr, Sites);
    EXPECT_TRUE(dlg.CheckAllServers());
    EXPECT_EQ(dlg.LogLines(), (Lines{"You are using the latest version : ", " "}));
    EXPECT_EQ(HitsOf(kFirstPath), 2);

    Serve(kFirstPath, {{404, ""}});
    Serve(kThirdPath, {{200, "[Update]\nversion=3\n"}});
    TUpdateCheckDialog dlg2(Shell, nullptr, Sites);
    EXPECT_TRUE(dlg2.CheckAllServers());
    EXPECT_EQ(dlg2.serverVersionLabel->text(), "3");
    EXPECT_EQ(HitsOf(kThirdPath), 1);
}

TEST_F(UpdateCheckTest, ShownDialogChecksAndOpensTheSite)
{
    Serve(kFirstPath, {{200, "[Update]\nversion=2.4\nURLToOpen=https://quorvane.org/get\n"}});
    TUpdateCheckDialog dlg(Shell, nullptr, Sites);
    dlg.show();
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.LogLines().empty(), 10000);
    EXPECT_EQ(dlg.LogLines(), (Lines{"New Version Available : ", " "}));
    EXPECT_TRUE(dlg.checkButton->isEnabled() && dlg.closeButton->isEnabled());
    EXPECT_EQ(Shell.Targets(), Lines{"https://quorvane.org/get"});

    QTest::mouseClick(dlg.openSiteButton, Qt::LeftButton);
    EXPECT_EQ(Shell.Targets(), (Lines{"https://quorvane.org/get", "https://quorvane.org/get"}));

    Serve(kFirstPath, {{200, "[Update]\nversion=0.1.0\n"}});
    QTest::mouseClick(dlg.checkButton, Qt::LeftButton);
    EXPECT_EQ(dlg.LogLines(), (Lines{"You are using the latest version : ", " "}));
    EXPECT_EQ(HitsOf(kFirstPath), 2);
    dlg.close();
}

TEST(UpdateCheck, VersionsFollowTheLocaleButParseWithAPoint)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(VersionText(2.3), "2,3");
    EXPECT_EQ(VersionText(1234.5), "1234,5");
    EXPECT_TRUE(IsNumber("2.4"));
    EXPECT_FALSE(IsNumber("2,4"));
    TShellDouble shell;
    TUpdateCheckDialog dlg(shell);
    // Versions are numbers separated by points, not decimals: the same in every locale.
    EXPECT_EQ(dlg.installedVersionLabel->text(), "0.1.0");
    dlg.ShowUpdateInfo("[Update]\nversion=2.45\n");
    EXPECT_EQ(dlg.serverVersionLabel->text(), "2.45");
    QLocale::setDefault(saved);
}

TEST(UpdateCheck, VersionsCompareNumberByNumber)
{
    struct Case {
        const char *a, *b;
        std::optional<int> order;
    };
    const Case cases[] = {
        {"0.2", "0.1.0", 1},
        {"0.1", "0.1.0", 0},
        {" 0.1.0 ", "0.1", 0},
        {"0.10", "0.9", 1},
        {"0.0.9", "0.1.0", -1},
        {"1", "0.99.99", 1},
        {"2.4", "2.40", -1},
        {"abc", "0.1", std::nullopt},
        {"1.", "1", std::nullopt},
        {"-1", "0", std::nullopt},
        {"1e3", "1", std::nullopt},
        {"", "0", std::nullopt},
        {"99999999999999999999999", "1", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<int> got = CompareVersions(c.a, c.b);
        EXPECT_EQ(got.has_value(), c.order.has_value()) << c.a << " vs " << c.b;
        if (got && c.order) {
            EXPECT_EQ(*got < 0 ? -1 : *got > 0 ? 1 : 0, *c.order) << c.a << " vs " << c.b;
        }
    }
}

TEST_F(UpdateCheckTest, AnAutomaticCheckShowsTheDialogOnlyForANewerVersion)
{
    TraceRecorder trace;
    // Every dialog that shows is recorded (once it has checked) and closed.
    std::vector<Lines> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TUpdateCheckDialog *>(w);
                d && d->isVisible() && d->closeButton->isEnabled() && !d->LogLines().empty()) {
                shown.push_back(d->LogLines());
                d->closeButton->click();
            }
    });
    watch.start(20);
    auto automaticCheck = [&] {
        QTimer timer;
        bool ran = false;
        SetUpCheckUpdatesTimer(timer, true, [&] {
            EXPECT_TRUE(AutomaticUpdateCheckRunning());
            RunUpdateDialog(Shell, nullptr, Sites);
            ran = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return ran; }, 20000));
        EXPECT_FALSE(AutomaticUpdateCheckRunning());
    };

    // Every server fails: the trace says so, nothing shows.
    Serve(kFirstPath, {{503, "busy"}});
    automaticCheck();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(trace.Has("Automatic update check: Check Updates Failed."));
    // This version is the latest: nothing shows either.
    Serve(kFirstPath, {{200, "[Update]\nversion=0.1.0\n"}});
    automaticCheck();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(trace.Has("Automatic update check: You are using the latest version :"));
    // A newer one shows the dialog with what the check found, checked once.
    Serve(kFirstPath, {{200, "[Update]\nversion=0.2\nMsg=Faster ink\n"}});
    const int hits = HitsOf(kFirstPath);
    automaticCheck();
    EXPECT_EQ(shown, (std::vector<Lines>{{"New Version Available : ", " ", "Faster ink"}}));
    EXPECT_EQ(HitsOf(kFirstPath), hits + 1);

    // The check the user asks for shows its failure.
    Serve(kFirstPath, {{503, "busy"}});
    shown.clear();
    RunUpdateDialog(Shell, nullptr, Sites);
    EXPECT_EQ(shown, (std::vector<Lines>{{"Check Updates Failed.", "Please check https://quorvane.org for updates."}}));
}

TEST(UpdateCheck, IsNumber)
{
    for (const char *yes : {"2.4", " 2 ", "+2.4", "-1e3", ".5", "5.", "1E+2", "0.000", "2.3e-1"})
        EXPECT_TRUE(IsNumber(yes)) << yes;
    for (const char *no :
         {"", " ", "abc", "2,4", "2.4.1", "1e", "e5", ".", "0x10", "inf", "nan", "1e999", "- 2", "2.4a", "++1"})
        EXPECT_FALSE(IsNumber(no)) << no;
}

TEST(UpdateCheck, OpenURLTakesOnlyWebAddresses)
{
    TShellDouble shell;
    OpenURL(shell, "http://quorvane.org/");
    OpenURL(shell, "HTTPS://Quorvane.org/Get");
    EXPECT_EQ(shell.Targets(), (Lines{"http://quorvane.org/", "HTTPS://Quorvane.org/Get"}));

    for (const std::string bad : {"ftp://quorvane.org/", "mailto:a@quorvane.org", "quorvane.org", "https://",
                                  " https://quorvane.org", "news:comp.lang"}) {
        try {
            OpenURL(shell, bad);
            ADD_FAILURE() << bad << " was opened";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(std::string(e.what()), "\"" + bad + "\" is not a valid URL");
        }
    }
    EXPECT_EQ(shell.Calls.size(), 2u);

    shell.Answer = kStartNoAssociation; // nothing on the desktop opens addresses
    EXPECT_THROW(OpenURL(shell, "https://quorvane.org/"), std::runtime_error);
}

TEST(UpdateCheckSchedule, AtMostOnceInThirtyDays)
{
    TempDir dir;
    TRegistryStore store((dir.path() / "Registry.ini").string());
    const double day = 45000.25; // a morning in 2023

    EXPECT_TRUE(IsUpdateCheckDue(store, day)); // first run
    ASSERT_EQ(store.ValueType(kUpdateCheckKey, kUpdatedCheckedOn), TRegValueType::rvBinary);
    EXPECT_EQ(store.ReadBinary(kUpdateCheckKey, kUpdatedCheckedOn)->size(), 8u);
    EXPECT_EQ(store.ReadDouble(kUpdateCheckKey, kUpdatedCheckedOn), day);
    EXPECT_FALSE(IsUpdateCheckDue(store, day + 0.5));
    EXPECT_FALSE(IsUpdateCheckDue(store, day + 29.7)); // 29 whole days by the calendar
    EXPECT_TRUE(IsUpdateCheckDue(store, day + 29.8));  // the 30th day has begun
    EXPECT_EQ(store.ReadDouble(kUpdateCheckKey, kUpdatedCheckedOn), day + 29.8);
    EXPECT_FALSE(IsUpdateCheckDue(store, day + 30));

    // A date in the future holds checks back until 30 days after it.
    store.WriteDouble(kUpdateCheckKey, kUpdatedCheckedOn, day + 100);
    EXPECT_FALSE(IsUpdateCheckDue(store, day));
    EXPECT_FALSE(IsUpdateCheckDue(store, day + 129));
    EXPECT_TRUE(IsUpdateCheckDue(store, day + 130));

    // A damaged value starts the schedule again.
    store.WriteString(kUpdateCheckKey, kUpdatedCheckedOn, "yesterday");
    EXPECT_FALSE(IsUpdateCheckDue(store, day));
    EXPECT_EQ(store.ReadDouble(kUpdateCheckKey, kUpdatedCheckedOn), day);
    EXPECT_TRUE(IsUpdateCheckDue(store, day + 30));
}

TEST(UpdateCheckSchedule, StoreThatCannotBeWrittenIsAlwaysDue)
{
    TempDir dir;
    dir.write("blocker", "a file where the store's folder should be");
    TRegistryStore store((dir.path() / "blocker" / "Registry.ini").string());
    EXPECT_TRUE(IsUpdateCheckDue(store, 45000));
    EXPECT_TRUE(IsUpdateCheckDue(store, 45000));
}

TEST(UpdateCheckSchedule, UserStoreAndClock)
{
    TempDir dir;
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", dir.str());
    const double before = NowAsDays();
    EXPECT_TRUE(IsUpdateCheckDue());
    EXPECT_FALSE(IsUpdateCheckDue());
    const auto stored = TRegistryStore((dir.path() / "Quorvane" / "Registry.ini").string())
                            .ReadDouble(kUpdateCheckKey, kUpdatedCheckedOn);
    ASSERT_TRUE(stored.has_value());
    EXPECT_GE(*stored, before);
    EXPECT_LE(*stored, NowAsDays());
    EXPECT_GT(before, 45000); // days since 1899-12-30: later than 2023
}

TEST(UpdateCheckSchedule, EditorTimerFiresOnceWhenDue)
{
    QTimer due;
    int checks = 0;
    SetUpCheckUpdatesTimer(due, true, [&] { ++checks; });
    EXPECT_TRUE(due.isActive());
    EXPECT_EQ(due.interval(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(checks, 1, 5000);
    EXPECT_FALSE(due.isActive());
    QTest::qWait(1200);
    EXPECT_EQ(checks, 1);

    QTimer notDue;
    SetUpCheckUpdatesTimer(notDue, false, [&] { ++checks; });
    EXPECT_FALSE(notDue.isActive());
}
