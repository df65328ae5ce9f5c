#pragma once
#include "platform/folders/IKnownFolders.h"

// Special folders on a freedesktop system. Each folder's counterpart is chosen in the
// table in KnownFolders.cpp; a folder without one, or whose folder does not exist,
// is not located. Reads the environment and user-dirs.dirs on every call.
class TXdgKnownFolders : public IKnownFolders {
public:
    std::string Locate(TKnownFolder folder) override;
};
