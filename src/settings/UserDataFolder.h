#pragma once
// Where the user's data files live: the folder "Quorvane" below the user's documents
// folder, or below $XDG_CONFIG_HOME when there is no documents folder.
//
// A documents folder that appears later (xdg-user-dirs writes user-dirs.dirs at a
// desktop's first login) never hides files already in use: while its Quorvane folder
// holds no data file (nor taught ink samples) and the configuration folder's Quorvane
// folder holds one, the configuration folder stays the data folder. Nothing is moved or
// copied.
#include <string>

// The documents folder from xdg-user-dirs (XDG_DOCUMENTS_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, "$HOME" expanded); $XDG_CONFIG_HOME (default
// ~/.config) when there is none, when it is switched off (set to the home folder), or
// when only the configuration folder holds the data files (see above). Looked up anew
// on every call; never created here.
std::string UserDataFolder();
// <data folder>/Quorvane/Profiles.plist; the folder is created when missing.
std::string ProfilesFilePath();
// <data folder>/Quorvane/Options.ini; the folder is created when missing.
std::string OptionsFilePath();
// <data folder>/Quorvane/InkSamples, the user's taught ink samples (ink/InkSampleStore.h);
// not created here.
std::string InkSamplesFolderPath();
