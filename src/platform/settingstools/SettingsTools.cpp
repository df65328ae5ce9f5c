/*
 * Maps each settings tool to candidate programs and starts the first one that works.
 * SettingsToolCandidates takes the table rows for a tool and puts the rows of desktops named in
 * the desktop list first, then the remaining rows, each group in table order. Start looks up each
 * candidate's program on the search path, skips program-and-argument pairs it has already tried,
 * and stops at the first successful start. When nothing starts, it records a failure reason that
 * names the programs.
 */
#include "SettingsTools.h"

#include "base/FailureReason.h"
#include "base/StartResults.h"
#include "base/StrUtil.h"
#include "platform/shell/IShell.h"
#include "platform/shell/LinuxShell.h"

#include <algorithm>
#include <cstdlib>

namespace {
using T = TSettingsTool;
} // namespace

// Which program stands for each panel and tool. GNOME panels are pages of
// gnome-control-center, KDE Plasma modules pages of systemsettings (Plasma 6) or
// systemsettings5 (Plasma 5), Xfce has a program per panel; entries with no desktop are
// stand-alone programs that work anywhere. A desktop with no entry for a tool simply
// falls through to the stand-alone programs.
const std::vector<TToolCandidate> &SettingsToolTable()
{
    // Order matters: within the running desktops' rows, and within the rest, earlier rows are
    // tried first. A program may be listed both under a desktop and without one, as gnome-software
    // is for Software, and Start then tries it only once.
    static const std::vector<TToolCandidate> table = {
        // The desktop's settings application.
        {T::ControlPanel, "GNOME", "gnome-control-center", ""},
        {T::ControlPanel, "KDE", "systemsettings", ""},
        {T::ControlPanel, "KDE", "systemsettings5", ""},
        {T::ControlPanel, "XFCE", "xfce4-settings-manager", ""},
        {T::ControlPanel, "MATE", "mate-control-center", ""},
        {T::ControlPanel, "X-Cinnamon", "cinnamon-settings", ""},
        {T::ControlPanel, "LXQt", "lxqt-config", ""},

        // Accessibility.
        {T::Accessibility, "GNOME", "gnome-control-center", "universal-access"},
        {T::Accessibility, "KDE", "systemsettings", "kcm_access"},
        {T::Accessibility, "KDE", "systemsettings5", "kcmaccess"},
        {T::Accessibility, "XFCE", "xfce4-accessibility-settings", ""},
        {T::Accessibility, "MATE", "mate-at-properties", ""},

        // Installing and removing software.
        {T::Software, "GNOME", "gnome-software", ""},
        {T::Software, "KDE", "plasma-discover", ""},
        {T::Software, "", "gnome-software", ""},
        {T::Software, "", "plasma-discover", ""},
        {T::Software, "", "gpk-application", ""},
        {T::Software, "", "synaptic-pkexec", ""},

        // Displays and screen resolution.
        {T::Display, "GNOME", "gnome-control-center", "display"},
        {T::Display, "KDE", "systemsettings", "kcm_kscreen"},
        {T::Display, "KDE", "systemsettings5", "kcm_kscreen"},
        {T::Display, "XFCE", "xfce4-display-settings", ""},
        {T::Display, "MATE", "mate-display-properties", ""},
        {T::Display, "LXQt", "lxqt-config-monitor", ""},
        {T::Display, "", "arandr", ""},
        {T::Display, "", "lxrandr", ""},

        // Joysticks and game controllers.
        {T::GameControllers, "KDE", "systemsettings", "kcm_gamecontroller"},
        {T::GameControllers, "KDE", "systemsettings5", "kcm_joystick"},
        {T::GameControllers, "", "jstest-gtk", ""},

        // Mouse and touchpad.
        {T::Mouse, "GNOME", "gnome-control-center", "mouse"},
        {T::Mouse, "KDE", "systemsettings", "kcm_mouse"},
        {T::Mouse, "KDE", "systemsettings5", "kcm_mouse"},
        {T::Mouse, "XFCE", "xfce4-mouse-settings", ""},
        {T::Mouse, "MATE", "mate-mouse-properties", ""},
        {T::Mouse, "LXQt", "lxqt-config-input", ""},
        {T::Mouse, "", "lxinput", ""},

        // Sound devices and volumes.
        {T::Sound, "GNOME", "gnome-control-center", "sound"},
        {T::Sound, "KDE", "systemsettings", "kcm_pulseaudio"},
        {T::Sound, "KDE", "systemsettings5", "kcm_pulseaudio"},
        {T::Sound, "MATE", "mate-volume-control", ""},
        {T::Sound, "", "pavucontrol", ""},
        {T::Sound, "", "pavucontrol-qt", ""},

        // Modems and mobile broadband; dialling a phone line is a modem connection too.
        {T::Modem, "GNOME", "gnome-control-center", "wwan"},
        {T::Modem, "KDE", "systemsettings", "kcm_networkmanagement"},
        {T::Modem, "KDE", "systemsettings5", "kcm_networkmanagement"},
        {T::Modem, "", "nm-connection-editor", ""},
        {T::Modem, "", "modem-manager-gui", ""},
        {T::Phone, "GNOME", "gnome-control-center", "wwan"},
        {T::Phone, "KDE", "systemsettings", "kcm_networkmanagement"},
        {T::Phone, "KDE", "systemsettings5", "kcm_networkmanagement"},
        {T::Phone, "", "nm-connection-editor", ""},
        {T::Phone, "", "modem-manager-gui", ""},

        // About this system: hardware, operating system, names.
        {T::SystemInfo, "GNOME", "gnome-control-center", "info-overview"},
        {T::SystemInfo, "KDE", "kinfocenter", ""},
        {T::SystemInfo, "XFCE", "xfce4-about", ""},
        {T::SystemInfo, "", "hardinfo", ""},
        {T::SystemInfo, "", "hardinfo2", ""},

        // Date, time and time zone.
        {T::DateTime, "GNOME", "gnome-control-center", "datetime"},
        {T::DateTime, "KDE", "systemsettings", "kcm_clock"},
        {T::DateTime, "KDE", "systemsettings5", "clock"},
        {T::DateTime, "MATE", "mate-time-admin", ""},
        {T::DateTime, "", "time-admin", ""},

        // Firewall.
        {T::Firewall, "KDE", "systemsettings", "kcm_firewall"},
        {T::Firewall, "KDE", "systemsettings5", "kcm_firewall"},
        {T::Firewall, "", "gufw", ""},
        {T::Firewall, "", "firewall-config", ""},

        // Bluetooth devices.
        {T::Bluetooth, "GNOME", "gnome-control-center", "bluetooth"},
        {T::Bluetooth, "KDE", "systemsettings", "kcm_bluetooth"},
        {T::Bluetooth, "KDE", "systemsettings5", "kcm_bluetooth"},
        {T::Bluetooth, "X-Cinnamon", "blueberry", ""},
        {T::Bluetooth, "", "blueman-manager", ""},
        {T::Bluetooth, "", "blueberry", ""},

        // Network connections.
        {T::NetworkConnections, "GNOME", "gnome-control-center", "network"},
        {T::NetworkConnections, "KDE", "systemsettings", "kcm_networkmanagement"},
        {T::NetworkConnections, "KDE", "systemsettings5", "kcm_networkmanagement"},
        {T::NetworkConnections, "", "nm-connection-editor", ""},

        // Database data sources (unixODBC, iODBC).
        {T::DataSources, "", "ODBCConfig", ""},
        {T::DataSources, "", "iodbcadm-gtk", ""},

        // Power saving and battery.
        {T::Power, "GNOME", "gnome-control-center", "power"},
        {T::Power, "KDE", "systemsettings", "kcm_powerdevilprofilesconfig"},
        {T::Power, "KDE", "systemsettings5", "powerdevilprofilesconfig"},
        {T::Power, "XFCE", "xfce4-power-manager-settings", ""},
        {T::Power, "MATE", "mate-power-preferences", ""},
        {T::Power, "LXQt", "lxqt-config-powermanagement", ""},

        // Pen tablets.
        {T::PenTablet, "GNOME", "gnome-control-center", "wacom"},
        {T::PenTablet, "KDE", "systemsettings", "kcm_tablet"},
        {T::PenTablet, "KDE", "systemsettings5", "kcm_wacomtablet"},

        // Security: privacy settings and the firewall.
        {T::Security, "GNOME", "gnome-control-center", "privacy"},
        {T::Security, "KDE", "systemsettings", "kcm_firewall"},
        {T::Security, "KDE", "systemsettings5", "kcm_firewall"},
        {T::Security, "", "gufw", ""},
        {T::Security, "", "firewall-config", ""},

        // Managing the computer: an overview of the system and its settings.
        {T::ComputerManagement, "GNOME", "gnome-control-center", "info-overview"},
        {T::ComputerManagement, "KDE", "kinfocenter", ""},
        {T::ComputerManagement, "XFCE", "xfce4-settings-manager", ""},
        {T::ComputerManagement, "", "hardinfo", ""},
        {T::ComputerManagement, "", "hardinfo2", ""},

        // System monitor: processor, memory, disk and network load.
        {T::PerformanceMonitor, "GNOME", "gnome-system-monitor", "--show-resources-tab"},
        {T::PerformanceMonitor, "KDE", "plasma-systemmonitor", ""},
        {T::PerformanceMonitor, "KDE", "ksysguard", ""},
        {T::PerformanceMonitor, "XFCE", "xfce4-taskmanager", ""},
        {T::PerformanceMonitor, "MATE", "mate-system-monitor", ""},
        {T::PerformanceMonitor, "LXQt", "qps", ""},
        {T::PerformanceMonitor, "", "gnome-system-monitor", "--show-resources-tab"},
        {T::PerformanceMonitor, "", "lxtask", ""},

        // System services.
        {T::Services, "KDE", "systemsettings", "kcm_systemd"},
        {T::Services, "KDE", "systemsettings5", "kcm_systemd"},
        {T::Services, "", "systemdgenie", ""},

        // Scheduled tasks.
        {T::TaskScheduler, "KDE", "systemsettings", "kcm_cron"},
        {T::TaskScheduler, "KDE", "systemsettings5", "kcm_cron"},
        {T::TaskScheduler, "", "gnome-schedule", ""},

        // Devices of the computer.
        {T::DeviceManager, "KDE", "kinfocenter", ""},
        {T::DeviceManager, "", "hardinfo", ""},
        {T::DeviceManager, "", "hardinfo2", ""},
        {T::DeviceManager, "", "lshw-gtk", ""},

        // Disks and partitions.
        {T::Disks, "GNOME", "gnome-disks", ""},
        {T::Disks, "KDE", "partitionmanager", ""},
        {T::Disks, "", "gnome-disks", ""},
        {T::Disks, "", "gparted", ""},

        // System logs.
        {T::EventViewer, "GNOME", "gnome-logs", ""},
        {T::EventViewer, "KDE", "ksystemlog", ""},
        {T::EventViewer, "", "gnome-logs", ""},
        {T::EventViewer, "", "ksystemlog", ""},
    };
    return table;
}

// currentDesktops is split on ':', with each name trimmed and empty names dropped, so "
// GNOME::ubuntu " gives "GNOME" and "ubuntu".
std::vector<TToolCandidate> SettingsToolCandidates(TSettingsTool tool, const std::string &currentDesktops)
{
    const std::vector<std::string> running = [&] {
        std::vector<std::string> names;
        std::string cur;
        // The appended ':' ends the last name, so no step is needed after the loop.
        for (char c : currentDesktops + ":") {
            if (c != ':') {
                cur += c;
                continue;
            }
            if (!Trim(cur).empty()) names.push_back(Trim(cur));
            cur.clear();
        }
        return names;
    }();
    // Desktop names are compared ignoring ASCII case.
    auto isRunning = [&](const TToolCandidate &c) {
        return std::any_of(running.begin(), running.end(),
                           [&](const std::string &d) { return SameTextAscii(d, c.Desktop); });
    };
    std::vector<TToolCandidate> ordered;
    // The two passes are complementary, so each row of the tool appears exactly once, keeping
    // table order within each group.
    for (const auto &c : SettingsToolTable())
        if (c.Tool == tool && isRunning(c)) ordered.push_back(c);
    for (const auto &c : SettingsToolTable())
        if (c.Tool == tool && !isRunning(c)) ordered.push_back(c);
    return ordered;
}

// An unset XDG_CURRENT_DESKTOP counts as no running desktop, so table order alone decides.
bool TDesktopSettingsTools::Start(TSettingsTool tool)
{
    const char *desktops = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::string> tried;
    for (const auto &c : SettingsToolCandidates(tool, desktops ? desktops : "")) {
        const auto program = TLinuxShell::FindExecutable(c.Program);
        // A program that is not found is skipped and does not count as tried.
        if (!program) continue;
        // The key is the found path plus the arguments, so systemsettings with kcm_mouse and with
        // kcm_access stay distinct, while on GNOME the second gnome-software row for Software is
        // skipped.
        const std::string key = *program + " " + c.Arguments;
        if (std::find(tried.begin(), tried.end(), key) != tried.end()) continue; // listed twice
        tried.push_back(key);
        // A program that fails to start lets the next candidate be tried.
        if (StartSucceeded(FShell.Open(*program, c.Arguments))) return true;
    }
    std::string names;
    // Lists the candidate programs for the message, skipping names already in it.
    for (const auto &c : SettingsToolCandidates(tool, desktops ? desktops : ""))
        if (names.find(c.Program) == std::string::npos) names += (names.empty() ? "" : ", ") + std::string(c.Program);
    // Tells apart nothing installed, which lists the candidate programs, from installed but
    // failing, which names the first path and arguments tried.
    NoteFailureReason(tried.empty() ? "none of its programs is installed (" + names + ")"
                                    : "its program could not be started (" + tried.front() + ")");
    return false;
}
