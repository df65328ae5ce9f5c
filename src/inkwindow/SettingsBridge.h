#pragma once
// The ink window's access to the user's settings and shortcut file.
// TEMPORARY: defaults only until the settings unit is wired in.
#include "exec/ULaunchThread.h"

#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

struct TOptions {
    std::int32_t Delay = 1000;
    std::int32_t Transparency = 10;
    bool StayOnTop = true;
    bool PlaySound = true;
    bool MinimizeToTray = true;
    bool ConfirmOnExit = true;
    bool DirectlyExecute = true;
    bool ResetTwipAfterCommand = true;
    std::string ErrorWaveFile = "error.wav";
    bool EnableGradient = true;
    std::int32_t GradientNumber = 0;
};

void LoadWindowOptions(TOptions &options);
// The hue of a row of the gradient table (80 outside the table).
int GradientHueOf(int gradientNumber);
// The window's frame rectangle stored in the "FrmMainForm" section, when there is one.
std::optional<QRect> LoadWindowPlacement();
void SaveWindowPlacement(const QRect &frame);
// The user's shortcut list from the shortcut file (empty when there is none).
TProfileSnapshot LoadUserProfiles();
// The file and the folder it is in.
std::string UserProfilesFile();
std::string UserDataFolder();
// The sound file to play for ErrorWaveFile.
std::string ResolveSoundFile(const std::string &name);
