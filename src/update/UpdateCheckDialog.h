#pragma once
// The update check: the dialog that fetches the update document from the product's
// update servers, compares its version with this build's and reports the outcome, and
// the schedule of automatic checks.
//
// The update document is an INI text with the section "Update" and the optional keys
// "version" (a version such as 0.2 or 1.0.3: numbers separated by "."), "Msg" (a line for the log) and
// "URLToOpen" (an http or https address to open in the browser). A response without
// that section is not an update document, and the server that sent it has failed.
#include "UpdateSites.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IShell;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TRegistryStore;

// The version of this build, as --version and About show it (the project's version).
std::string InstalledVersionText();
// Compares two versions written as numbers separated by "." ("0.1.0"), number by number,
// missing trailing numbers counting as 0: negative, 0 or positive as `a` is older, the
// same or newer; nothing when either is not such a version.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// Where the time of the last automatic check is kept in the per-user value store: an
// 8-byte binary value, a double of days since 1899-12-30 in local time.
inline constexpr const char *kUpdateCheckKey = "Software\\Quorvane\\";
inline constexpr const char *kUpdatedCheckedOn = "UpdatedCheckedOn";
// Whole days between automatic checks.
inline constexpr int kUpdateCheckDays = 30;
// The editor's updateCheckTimer interval: the automatic check comes this long after the
// editor opens.
inline constexpr int kCheckUpdatesDelayMs = 1000;

// The addresses a check uses.
struct TUpdateSites {
    std::string FirstServer = kUpdateServer1; // attempts 1 and 2
    std::string ThirdServer = kUpdateServer3; // attempt 3
    std::string ProductSite = kProductWebSite;
};

// True when the trimmed text is a whole or decimal number written with "." as the
// decimal separator, with an optional sign and exponent, whatever the locale; its value
// must fit a double.
bool IsNumber(std::string_view text);
// A number as the user's locale writes it, without digit grouping (2.3 or 2,3).
std::string VersionText(double value);

// Opens an http or https address (any letter case) with the desktop's default handler.
// Anything else raises std::invalid_argument with the message
// "\"" + address + "\" is not a valid URL"; an address the desktop cannot open raises
// std::runtime_error "Unable to open \"address\"" and the reason.
void OpenURL(IShell &shell, const std::string &address);

// The local date and time as days since 1899-12-30, the time of day as the fraction.
double NowAsDays();
// Answers yes when no automatic check was recorded yet or the recorded one lies 30 or
// more whole days back, and then records `now`. A failed write is ignored, so a store
// that cannot be written answers yes every time. A damaged value is replaced by `now`
// and answers no. Never raises.
bool IsUpdateCheckDue(TRegistryStore &store, double now);
// The same for the user's store and the current time.
bool IsUpdateCheckDue();

// The editor's automatic check: sets `updateCheckTimer` to kCheckUpdatesDelayMs and
// starts it exactly when `due`; when it fires it stops itself and runs `check` once, as
// an automatic check (RunUpdateDialog called from `check` checks quietly).
void SetUpCheckUpdatesTimer(QTimer &updateCheckTimer, bool due, std::function<void()> check);
// True while SetUpCheckUpdatesTimer's `check` runs.
bool AutomaticUpdateCheckRunning();

class TUpdateCheckDialog : public QDialog {
    Q_OBJECT
public:
    // Opens addresses through `shell` (borrowed; it must outlive the dialog).
    explicit TUpdateCheckDialog(IShell &shell, QWidget *parent = nullptr, TUpdateSites sites = {});
    ~TUpdateCheckDialog() override;

    QLabel *headerLabel;
    QLabel *serverVersionLabel;    // the version found on the server, "0.0" until then
    QLabel *installedVersionLabel; // InstalledVersionText()
    QPlainTextEdit *logView;
    QPushButton *openSiteButton;
    QPushButton *checkButton;
    QPushButton *closeButton; // the default button, with the focus at the start

    // Opened by Update Site: the product web site, or the update document's URLToOpen.
    std::string SiteAddress;
    // The getter's time-out for each server, in seconds.
    int TimeOut = 30;
    // True once a check found a version newer than this build's.
    bool NewerFound = false;

    // Disables Check and Close, runs CheckAllServers, enables them again (also when it
    // raises; the error goes on to the caller).
    void RunCheck();
    // Asks the first server twice and then the third, and shows the first update
    // document that one of them sends; with none, the log says the check failed.
    // Answers whether a document was shown.
    bool CheckAllServers();
    // The automatic check: checks before the dialog is shown, and shows it (modally,
    // without checking again) only when a newer version was found; otherwise the outcome
    // goes only to the trace. Answers whether the dialog was shown. Errors go to the
    // trace too.
    bool RunQuietCheck();
    // Shows what an update document says (see the file comment). Raises what OpenURL
    // raises for its URLToOpen.
    void ShowUpdateInfo(const std::string &document);

    // The log, line by line.
    std::vector<std::string> LogLines() const;

    // Event handlers: errors are shown in a message box.
    void onOpenSiteClicked();
    void onCheckClicked();

signals:
    // Each line as it is added to the log.
    void LogLineAdded(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Log(const std::string &line);
    void ShowError(const std::exception &error);

    IShell &FShell;
    TUpdateSites FSites;
    bool FChecking = false;
    bool FShownOnce = false;
};

// The Check For Updates command: shows the update dialog modally over `parent` and
// frees it. The dialog checks as soon as it is shown. During the automatic check
// (AutomaticUpdateCheckRunning) it checks quietly instead: RunQuietCheck.
void RunUpdateDialog(IShell &shell, QWidget *parent = nullptr, TUpdateSites sites = {});
