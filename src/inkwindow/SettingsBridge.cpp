#include "SettingsBridge.h"

#include "store/UCmdProfiles.h"

void LoadWindowOptions(TOptions &options) { options = TOptions(); }
int GradientHueOf(int) { return 37; }
std::optional<QRect> LoadWindowPlacement() { return std::nullopt; }
void SaveWindowPlacement(const QRect &) {}
TProfileSnapshot LoadUserProfiles() { return std::make_shared<const TProgramProfileList>(); }
std::string UserProfilesFile() { return std::string(); }
std::string UserDataFolder() { return std::string(); }
std::string ResolveSoundFile(const std::string &name) { return name; }
