#include "UpdateCheckDialog.h"

#include "HttpGetter.h"
#include "base/CommandLine.h"
#include "base/StartResults.h"
#include "base/StrUtil.h"
#include "diag/TraceChannel.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Registry.h"
#include "platform/shell/IShell.h"
#include "settings/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char *kDocumentName = "mytestmy.ini"; // the in-memory document's nominal file name
constexpr const char *kSection = "Update";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> parseNumber(std::string_view text)
{
    const std::string t = Trim(text);
    const std::size_t n = t.size();
    std::size_t i = 0;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < n && isDigit(t[i])) ++i, ++mantissaDigits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;

    const char *first = t.data() + (t[0] == '+' ? 1 : 0);
    const char *last = t.data() + n;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The numbers of a version such as "0.1.0", without trailing zeros; nothing when the
// text is not numbers separated by ".".
std::optional<std::vector<unsigned long long>> versionNumbers(std::string_view text)
{
    const std::string t = Trim(text);
    std::vector<unsigned long long> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = t.find('.', start);
        const std::size_t end = dot == std::string::npos ? t.size() : dot;
        if (end == start) return std::nullopt;
        for (std::size_t i = start; i < end; ++i)
            if (!isDigit(t[i])) return std::nullopt;
        unsigned long long value = 0;
        const auto [last, ec] = std::from_chars(t.data() + start, t.data() + end, value);
        if (ec != std::errc() || last != t.data() + end) return std::nullopt;
        numbers.push_back(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    while (!numbers.empty() && numbers.back() == 0) numbers.pop_back();
    return numbers;
}

// The automatic check is running (the main thread's only).
bool gAutomaticCheck = false;

bool isWebAddress(const std::string &address)
{
    for (std::string_view scheme : {"http://", "https://"})
        if (address.size() > scheme.size() && StartsWithTextAscii(address, scheme)) return true;
    return false;
}

[[noreturn]] void refuseAddress(const std::string &address)
{
    throw std::invalid_argument("\"" + address + "\" is not a valid URL");
}

bool isUpdateDocument(const std::string &content) { return TIniFile(kDocumentName, content).SectionExists(kSection); }

} // namespace

bool IsNumber(std::string_view text) { return parseNumber(text).has_value(); }

std::string InstalledVersionText() { return QvVersion(); }

std::optional<int> CompareVersions(std::string_view a, std::string_view b)
{
    const auto x = versionNumbers(a), y = versionNumbers(b);
    if (!x || !y) return std::nullopt;
    if (*x == *y) return 0;
    return *x < *y ? -1 : 1;
}

bool AutomaticUpdateCheckRunning() { return gAutomaticCheck; }

std::string VersionText(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

void OpenURL(IShell &shell, const std::string &address)
{
    if (!isWebAddress(address)) refuseAddress(address);
    const int code = shell.Open(address, "");
    std::string reason;
    if (!StartResultText(code, reason))
        throw std::runtime_error("Unable to open \"" + address + "\"" + (reason.empty() ? "" : ": " + reason));
}

double NowAsDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

bool IsUpdateCheckDue(TRegistryStore &store, double now)
{
    try {
        if (store.ValueType(kUpdateCheckKey, kUpdatedCheckedOn) == TRegValueType::rvNone) {
            store.WriteDouble(kUpdateCheckKey, kUpdatedCheckedOn, now);
            return true;
        }
        const std::optional<double> stored = store.ReadDouble(kUpdateCheckKey, kUpdatedCheckedOn);
        if (!stored || !std::isfinite(*stored)) {
            // Damaged: the schedule starts again from today.
            store.WriteDouble(kUpdateCheckKey, kUpdatedCheckedOn, now);
            return false;
        }
        if (std::trunc(now) - std::trunc(*stored) >= kUpdateCheckDays) {
            store.WriteDouble(kUpdateCheckKey, kUpdatedCheckedOn, now);
            return true;
        }
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

bool IsUpdateCheckDue()
{
    TRegistryStore store;
    return IsUpdateCheckDue(store, NowAsDays());
}

void SetUpCheckUpdatesTimer(QTimer &updateCheckTimer, bool due, std::function<void()> check)
{
    updateCheckTimer.setInterval(kCheckUpdatesDelayMs);
    QObject::connect(&updateCheckTimer, &QTimer::timeout, &updateCheckTimer,
                     [&updateCheckTimer, check = std::move(check)] {
                         updateCheckTimer.stop();
                         if (!check) return;
                         gAutomaticCheck = true;
                         try {
                             check();
                         } catch (...) {
                             gAutomaticCheck = false;
                             throw;
                         }
                         gAutomaticCheck = false;
                     });
    if (due) updateCheckTimer.start();
    else updateCheckTimer.stop();
}

// ---- dialog ---------------------------------------------------------------------

TUpdateCheckDialog::TUpdateCheckDialog(IShell &shell, QWidget *parent, TUpdateSites sites)
    : QDialog(parent),
      FShell(shell),
      FSites(std::move(sites))
{
    setObjectName(QStringLiteral("FrmWebUpdate"));
    setWindowTitle(QStringLiteral("Check Updates - Quorvane"));

    headerLabel = new QLabel(QStringLiteral("Update - Quorvane"), this);
    QFont headerFont = headerLabel->font();
    headerFont.setBold(true);
    headerLabel->setFont(headerFont);

    serverVersionLabel = new QLabel(QStringLiteral("0.0"), this);
    serverVersionLabel->setObjectName(QStringLiteral("serverVersionLabel"));
    installedVersionLabel = new QLabel(QString::fromStdString(InstalledVersionText()), this);
    installedVersionLabel->setObjectName(QStringLiteral("installedVersionLabel"));

    logView = new QPlainTextEdit(this);
    logView->setObjectName(QStringLiteral("logView"));
    logView->setReadOnly(true);
    logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    openSiteButton = new QPushButton(QStringLiteral("Update Site"), this);
    openSiteButton->setObjectName(QStringLiteral("openSiteButton"));
    checkButton = new QPushButton(QStringLiteral("Check"), this);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Enter closes: it must not open a web site or start another check by surprise.
    openSiteButton->setAutoDefault(false);
    checkButton->setAutoDefault(false);
    closeButton->setDefault(true);

    auto *versions = new QGridLayout;
    versions->addWidget(new QLabel(QStringLiteral("Current Version :"), this), 0, 0);
    versions->addWidget(serverVersionLabel, 0, 1);
    versions->addWidget(new QLabel(QStringLiteral("Installed Version :"), this), 1, 0);
    versions->addWidget(installedVersionLabel, 1, 1);
    versions->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(openSiteButton);
    buttons->addStretch(1);
    buttons->addWidget(checkButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headerLabel);
    layout->addLayout(versions);
    layout->addWidget(logView, 1);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(openSiteButton, &QPushButton::clicked, this, [this] { onOpenSiteClicked(); });
    connect(checkButton, &QPushButton::clicked, this, [this] { onCheckClicked(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    SiteAddress = FSites.ProductSite;
    closeButton->setFocus();
}

TUpdateCheckDialog::~TUpdateCheckDialog() = default;

void TUpdateCheckDialog::Log(const std::string &line)
{
    const QString text = QString::fromStdString(line);
    logView->appendPlainText(text);
    // The check holds the main thread: paint each line as it comes.
    if (logView->isVisible()) logView->repaint();
    emit LogLineAdded(text);
}

std::vector<std::string> TUpdateCheckDialog::LogLines() const
{
    std::vector<std::string> lines;
    const QString text = logView->toPlainText();
    if (text.isEmpty()) return lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
    return lines;
}

void TUpdateCheckDialog::RunCheck()
{
    if (FChecking) return;
    FChecking = true;
    checkButton->setEnabled(false);
    closeButton->setEnabled(false);
    const auto restore = [this] {
        checkButton->setEnabled(true);
        closeButton->setEnabled(true);
        FChecking = false;
    };
    try {
        QCoreApplication::processEvents(); // let the dialog paint before the wait
        CheckAllServers();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool TUpdateCheckDialog::CheckAllServers()
{
    logView->clear();
    const auto getter = std::make_unique<THttpGetter>();
    getter->TimeOut = TimeOut;
    const std::string *servers[] = {&FSites.FirstServer, &FSites.FirstServer, &FSites.ThirdServer};
    for (int i = 0; i < 3; ++i) {
        const std::string number = std::to_string(i + 1);
        Log("Trying Update Server - " + number);
        getter->Reset();
        getter->SetURL(*servers[i]);
        if (getter->Get() && isUpdateDocument(getter->Content())) {
            ShowUpdateInfo(getter->Content());
            return true;
        }
        Log("Server - " + number + " Failed.");
    }
    logView->clear();
    Log("Check Updates Failed.");
    Log("Please check " + FSites.ProductSite + " for updates.");
    return false;
}

void TUpdateCheckDialog::ShowUpdateInfo(const std::string &document)
{
    const TIniFile ini(kDocumentName, document);
    const std::string version = Trim(ini.ReadString(kSection, "version", ""));
    logView->clear();
    const std::string installed = InstalledVersionText();
    const QString installedText = QString::fromStdString(installed);

    if (version.empty()) {
        serverVersionLabel->setText(installedText);
        Log("You are using the latest version");
        return;
    }

    if (const std::optional<int> order = CompareVersions(version, installed)) {
        QFont font = installedVersionLabel->font();
        if (*order > 0) {
            NewerFound = true;
            font.setBold(true);
            serverVersionLabel->setFont(font);
            serverVersionLabel->setText(QString::fromStdString(version));
            Log("New Version Available : ");
            Log(" ");
        } else {
            font.setBold(false);
            serverVersionLabel->setFont(font);
            serverVersionLabel->setText(installedText);
            Log("You are using the latest version : ");
            Log(" ");
            return;
        }
    }

    const std::string msg = Trim(ini.ReadString(kSection, "Msg", ""));
    if (!msg.empty()) Log(msg);

    const std::string url = Trim(ini.ReadString(kSection, "URLToOpen", ""));
    if (!url.empty()) {
        if (!isWebAddress(url)) refuseAddress(url); // kept out of SiteAddress too
        SiteAddress = url;
        OpenURL(FShell, url);
    }
}

bool TUpdateCheckDialog::RunQuietCheck()
{
    FShownOnce = true; // shown after this check, the dialog does not check again
    try {
        RunCheck();
    } catch (const std::exception &e) {
        TraceMessage(std::string("Automatic update check: ") + e.what());
        return false;
    }
    if (!NewerFound) {
        for (const std::string &line : LogLines())
            if (!Trim(line).empty()) TraceMessage("Automatic update check: " + Trim(line));
        return false;
    }
    exec();
    return true;
}

void TUpdateCheckDialog::onOpenSiteClicked()
{
    try {
        OpenURL(FShell, SiteAddress.empty() ? FSites.ProductSite : SiteAddress);
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void TUpdateCheckDialog::onCheckClicked()
{
    try {
        RunCheck();
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void TUpdateCheckDialog::ShowError(const std::exception &error)
{
    ShowMessageBox(this, QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                   QString::fromStdString(error.what()));
}

void TUpdateCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        // After the dialog is on the screen, not while it is being shown.
        QMetaObject::invokeMethod(
            this, [this] { onCheckClicked(); }, Qt::QueuedConnection);
    }
}

void TUpdateCheckDialog::closeEvent(QCloseEvent *event)
{
    if (FChecking) event->ignore(); // Close is disabled while a check runs
    else QDialog::closeEvent(event);
}

void TUpdateCheckDialog::reject()
{
    if (!FChecking) QDialog::reject();
}

void RunUpdateDialog(IShell &shell, QWidget *parent, TUpdateSites sites)
{
    TUpdateCheckDialog dialog(shell, parent, std::move(sites));
    if (AutomaticUpdateCheckRunning()) dialog.RunQuietCheck();
    else dialog.exec();
}
