#pragma once
// Foreground hand-back between the desktop's top-level windows.

class IWindowOrder {
public:
    virtual ~IWindowOrder() = default;
    // Activates the first visible window below the X window `own` in the stacking
    // order; may be called from any thread.
    virtual void ActivateNextWindow(unsigned long own) = 0;
};
