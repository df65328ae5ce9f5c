#include "X11KeySender.h"

#include "exec/KeySequence.h"
#include "platform/keyboard/X11Keyboard.h"
#include "platform/x11/X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {
// Sequences from different launch threads would otherwise interleave and take the same
// spare key codes.
std::timed_mutex gSending;
constexpr int kHeldModifierTimeoutMs = 1000;
} // namespace

bool TX11KeySender::SendKeys(const std::string &text, bool wait)
{
    std::lock_guard<std::timed_mutex> lock(gSending);
    if (KeySequencesStopped()) return false;
    std::unique_ptr<TX11Connection> connection;
    try {
        connection = std::make_unique<TX11Connection>();
    } catch (const std::runtime_error &e) {
        throw std::runtime_error(std::string("Cannot send keys: ") + e.what());
    }
    Display *dpy = connection->get();
    int event, error, major, minor;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor))
        throw std::runtime_error("Cannot send keys: the X server has no XTEST extension");
    int opcode;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    if (!XkbQueryExtension(dpy, &opcode, &event, &error, &major, &minor))
        throw std::runtime_error("Cannot send keys: the X server has no XKEYBOARD extension");

    TX11Keyboard keyboard(dpy);
    keyboard.Begin(kHeldModifierTimeoutMs);
    bool result;
    try {
        result = ::SendKeys(text, wait, keyboard);
    } catch (...) {
        keyboard.Finish();
        throw;
    }
    keyboard.Finish();
    return result;
}

bool TX11KeySender::StopAndRelease(std::chrono::milliseconds limit)
{
    StopKeySequences();
    // A sequence holds the lock until its keyboard has let go of every key and the server
    // has taken the events; one that starts afterwards types nothing.
    if (!gSending.try_lock_for(limit)) return false;
    gSending.unlock();
    return true;
}
