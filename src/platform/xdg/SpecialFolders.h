#pragma once
#include "platform/ISpecialFolders.h"

// Special folders on a freedesktop system. Each folder's counterpart is chosen in the
// table in SpecialFolders.cpp; a folder without one, or whose folder does not exist,
// is not located. Reads the environment and user-dirs.dirs on every call.
class TXdgSpecialFolders : public ISpecialFolders {
public:
    std::string Locate(TSpecialFolder folder) override;
};
