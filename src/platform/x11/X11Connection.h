#pragma once
// A connection to the X display named by DISPLAY, closed when the object goes.
struct _XDisplay;

class TX11Connection {
public:
    // Throws std::runtime_error with a clear text when there is no display to open.
    TX11Connection();
    ~TX11Connection();
    TX11Connection(const TX11Connection &) = delete;
    TX11Connection &operator=(const TX11Connection &) = delete;
    _XDisplay *get() const { return FDisplay; }

private:
    _XDisplay *FDisplay = nullptr;
};
