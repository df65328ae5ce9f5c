#pragma once
// The freedesktop base and user directories of the current user, read from the
// environment and from $XDG_CONFIG_HOME/user-dirs.dirs each time they are asked for.
#include <optional>
#include <string>
#include <vector>

std::string XdgHome();                    // $HOME
std::string XdgDataHome();                // $XDG_DATA_HOME, or ~/.local/share
std::string XdgCacheHome();               // $XDG_CACHE_HOME, or ~/.cache
std::vector<std::string> XdgConfigDirs(); // $XDG_CONFIG_DIRS, or /etc/xdg
std::vector<std::string> XdgDataDirs();   // $XDG_DATA_DIRS, or /usr/local/share and /usr/share

// A user directory of user-dirs.dirs by its key without the XDG_ and _DIR parts
// ("DESKTOP", "DOCUMENTS", "MUSIC", ...): the configured absolute path, or nothing when
// the file or the key is missing or the value is not a usable path.
std::optional<std::string> XdgUserDir(const std::string &key);
