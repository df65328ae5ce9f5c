#include "WindowPlacement.h"

#include "settings/WindowPlacementStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Without the window manager's estimate of the frame, the first placement is repeated
// this often until the frame is known: on a busy machine framing a new window can take
// well over a second, and a window centred without its frame sits off centre for good.
constexpr int kFramePollMs = 25;
constexpr int kFramePollTries = 120;

} // namespace

QPoint CentredOnScreen(const QRect &screen, const QSize &frame)
{
    const QPoint centred(screen.left() + (screen.width() - frame.width()) / 2,
                         screen.top() + (screen.height() - frame.height()) / 2);
    return KeptInsideScreen(screen, QRect(centred, frame));
}

QSize SaneFrameSize(const QSize &stored, const QSize &screen)
{
    auto side = [](int v, int smallest, int screenSide) {
        return std::clamp(v, smallest, std::max(smallest, screenSide));
    };
    return QSize(side(stored.width(), kMinFrameWidth, screen.width()),
                 side(stored.height(), kMinFrameHeight, screen.height()));
}

QPoint KeptInsideScreen(const QRect &screen, const QRect &frame)
{
    int x = std::min(frame.left(), screen.left() + screen.width() - frame.width());
    int y = std::min(frame.top(), screen.top() + screen.height() - frame.height());
    return QPoint(std::max(x, screen.left()), std::max(y, screen.top()));
}

TWindowPlacement::TWindowPlacement(QWidget &window, TFrameMarginsQuery frameExtents, const std::string &iniFile)
    : FWindow(window),
      FFrameExtents(std::move(frameExtents)),
      FStore(std::make_unique<TWindowPlacementStore>(&window))
{
    FStore->IniFile = iniFile;
    FStore->StoredProps = {"Left", "Top", "Width", "Height"};
    FStore->OuterGeometry = [this] { return OuterGeometry(); };
}

TWindowPlacement::~TWindowPlacement() = default;

void TWindowPlacement::Restore()
{
    // The stored size is the frame's (outer); the client size follows once the frame is
    // known (first show).
    const QSize designSize = FWindow.size();
    FStore->LoadSettings();
    if (FWindow.size() != designSize && !FWindow.size().isEmpty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        FRestored = screen ? SaneFrameSize(FWindow.size(), screen->availableGeometry().size()) : FWindow.size();
        FWindow.resize(*FRestored); // never larger than the screen, even before the first show
    }
}

void TWindowPlacement::FirstShow()
{
    FShown = true;
    // The window is not mapped yet: the window manager's estimate of its frame lets the
    // stored outer size become the client size exactly, with no visible correction.
    if (FFrameExtents) FFrame = FFrameExtents(static_cast<unsigned long>(FWindow.winId()), 250);
    const bool learnLater = !FFrame && QGuiApplication::platformName() == QLatin1String("xcb");
    PlaceAtFirstShow(learnLater ? kFramePollTries : 0);
}

void TWindowPlacement::Save()
{
    if (FShown) FStore->SaveSettings();
}

std::optional<QMargins> TWindowPlacement::FrameMarginsNow() const
{
    if (FFrameExtents && FShown)
        if (auto m = FFrameExtents(static_cast<unsigned long>(FWindow.winId()), 0)) return m;
    const QRect outer = FWindow.frameGeometry(), inner = FWindow.geometry();
    const QMargins qt(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                      outer.bottom() - inner.bottom());
    if (!qt.isNull()) return qt;
    return FFrame;
}

QRect TWindowPlacement::OuterGeometry() const
{
    const QMargins m = FrameMarginsNow().value_or(QMargins());
    return FWindow.geometry().marginsAdded(m);
}

void TWindowPlacement::PlaceAtFirstShow(int triesLeft)
{
    // Centred on the primary screen at the first show, with the restored outer size; the
    // restored position does not survive. Without the window manager's estimate the
    // frame is known only once the window has been framed, so this is repeated briefly
    // until it is, unless the window has been moved or resized meanwhile by someone else.
    if (FPlacedClient && FWindow.geometry() != *FPlacedClient) return;
    const std::optional<QMargins> known = FFrame ? FFrame : FrameMarginsNow();
    const QMargins margins = known.value_or(QMargins());
    QSize client = FWindow.size();
    if (FRestored && known) {
        const QSize shrunk = FRestored->shrunkBy(margins);
        if (shrunk.width() > 0 && shrunk.height() > 0) client = shrunk;
    }
    QPoint at = FWindow.pos();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        at = CentredOnScreen(screen->availableGeometry(), client.grownBy(margins)) +
             QPoint(margins.left(), margins.top());
    // The client area's own place: the frame goes around it.
    FWindow.setGeometry(QRect(at, client));
    FPlacedClient = FWindow.geometry();
    if (!known && triesLeft > 0)
        QTimer::singleShot(kFramePollMs, &FWindow, [this, triesLeft] { PlaceAtFirstShow(triesLeft - 1); });
}

void TWindowPlacement::Centre()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        FWindow.move(CentredOnScreen(screen->availableGeometry(), FWindow.frameGeometry().size()));
}

void TWindowPlacement::RefuseMaximized()
{
    // The window has no maximize button; a window manager that offers one anyway (or a
    // tool asking for the state) does not get a topmost window covering the screen.
    const Qt::WindowStates state = FWindow.windowState();
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        FWindow.setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}
