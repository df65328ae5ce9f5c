#pragma once

// The settings panels and administration tools the internal commands can start.
enum class TSettingsTool {
    ControlPanel,
    Accessibility,
    Software,
    Display,
    GameControllers,
    Mouse,
    Sound,
    Modem,
    SystemInfo,
    DateTime,
    Firewall,
    Bluetooth,
    NetworkConnections,
    DataSources,
    Power,
    PenTablet,
    Phone,
    Security,
    ComputerManagement,
    PerformanceMonitor,
    Services,
    TaskScheduler,
    DeviceManager,
    Disks,
    EventViewer,
};

// Starts the desktop's program for a settings panel or an administration tool.
class ISettingsTools {
public:
    virtual ~ISettingsTools() = default;
    // True when a program for the tool was started; false when none is installed or
    // none could be started.
    virtual bool Start(TSettingsTool tool) = 0;
};
