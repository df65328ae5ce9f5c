#pragma once

enum class TSessionEnd { Logout, PowerOff, Reboot };

// Ends the user's session or the machine's run, through the desktop's session manager
// when one runs (so that applications can save their work or object), otherwise through
// the system's login manager. Never forces applications closed.
class ISessionEnd {
public:
    virtual ~ISessionEnd() = default;
    // True when the request was accepted.
    virtual bool End(TSessionEnd what) = 0;
};
