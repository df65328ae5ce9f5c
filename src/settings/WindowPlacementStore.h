#pragma once
// Stores chosen properties of a window (or of widgets it owns) by name, in an INI file
// section named after the window's object name, so its placement survives a restart.
#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QWidget;

class TWindowPlacementStore {
public:
    // `owner` is borrowed and must outlive this object.
    explicit TWindowPlacementStore(QWidget *owner);

    std::string IniFile = "Settings.ini";
    // "Prop" for a property of the owner, "child.Prop" for one of a widget it owns.
    // "Left", "Top", "Width" and "Height" are the outer frame in screen pixels; any
    // other name is a Qt property of that object.
    std::vector<std::string> StoredProps;
    // The owner's outer frame as it is saved; its frameGeometry() when not set. A window
    // whose frame the window manager has not reported yet can give its own estimate.
    std::function<QRect()> OuterGeometry;

    // Applies the values stored in the owner's section for the listed names only (names
    // compare without regard to ASCII case); any other key of the section is ignored. A
    // placement value is taken only as a number within the X11 coordinate range (-32768
    // to 32767, sizes 1 to 32767); keeping the window on its screen is the window's job.
    void LoadSettings();
    // Replaces the owner's section with the current values of the listed names.
    void SaveSettings();

private:
    std::string Section() const;
    QWidget *FOwner;
};
