#pragma once
// Stores chosen properties of a window (or of widgets it owns) by name, in an INI file
// section named after the window's object name, so its placement survives a restart.
#include <string>
#include <vector>

class QWidget;

enum class TStoreTarget { stIniFile, stRegistry };

class TNiceSettings {
public:
    // `owner` is borrowed and must outlive this object.
    explicit TNiceSettings(QWidget *owner);

    TStoreTarget StoreTarget = TStoreTarget::stIniFile;
    std::string IniFile = "Settings.ini";
    // Key path in the per-user value store (TRegistryStore) for the registry target.
    std::string RegKey = "Software\\My Company\\My Program";
    // "Prop" for a property of the owner, "child.Prop" for one of a widget it owns.
    // "Left", "Top", "Width" and "Height" are the outer frame in screen pixels; any
    // other name is a Qt property of that object.
    std::vector<std::string> StoredProps;

    // Applies every value stored in the owner's section (not only the listed names).
    void LoadSettings();
    // Replaces the owner's section with the current values of the listed names.
    void SaveSettings();

private:
    std::string Section() const;
    QWidget *FOwner;
};
