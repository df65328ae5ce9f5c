#pragma once

// The user's trash.
class ITrashBin {
public:
    virtual ~ITrashBin() = default;
    // Removes everything in the trash without asking. True when nothing is left behind
    // (an empty trash included); false when something could not be removed.
    virtual bool Empty() = 0;
};
