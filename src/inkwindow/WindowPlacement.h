#pragma once
// Where the ink window sits on the screen. Its outer size comes back from the
// [FrmMainForm] section of the options file when the window is made; at its first show
// the window is centred on the primary screen with the frame the window manager gives it
// around the stored size; the outer frame is saved when the window closes. The
// placement never leaves a frame larger than the screen, nor a maximized or
// full-screen window.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;
class TWindowPlacementStore;

// Top-left corner that centres a frame of the given size on the screen area and keeps
// it inside that area.
QPoint CentredOnScreen(const QRect &screen, const QSize &frame);
// Moves the frame the smallest distance that puts it inside the screen area (its
// top-left corner first when it is larger than the area).
QPoint KeptInsideScreen(const QRect &screen, const QRect &frame);
// The smallest outer size the window is restored at.
inline constexpr int kMinFrameWidth = 160, kMinFrameHeight = 120;
// A stored outer size made sane for a screen area of `screen`: each side at least the
// smallest size and at most the screen's (the smallest size where the screen is smaller).
QSize SaneFrameSize(const QSize &stored, const QSize &screen);

// The window manager's frame around the window with this X id, waiting up to `waitMs`
// for the window manager's estimate when it has set none yet; nothing when unknown.
using TFrameMarginsQuery = std::function<std::optional<QMargins>(unsigned long window, int waitMs)>;

class TWindowPlacement {
public:
    // `window` is borrowed and must outlive this object; its object name names the
    // section of `iniFile`. Without `frameExtents` the frame is learned from the toolkit
    // once the window is shown.
    TWindowPlacement(QWidget &window, TFrameMarginsQuery frameExtents, const std::string &iniFile);
    ~TWindowPlacement();
    TWindowPlacement(const TWindowPlacement &) = delete;
    TWindowPlacement &operator=(const TWindowPlacement &) = delete;

    // Applies the stored placement values only, the outer size made sane for the primary
    // screen; call before the window is shown.
    void Restore();
    // The window's first show: centres it with its restored outer size. Without the
    // window manager's estimate of the frame, the placement is repeated briefly until the
    // frame is known, unless someone else moves or resizes the window meanwhile.
    void FirstShow();
    // Saves the outer frame, once the window has been shown.
    void Save();
    // Centres the frame on the primary screen.
    void Centre();
    // Undoes a maximized or full-screen state that the window manager applied.
    void RefuseMaximized();

    // The frame around the client area as best known now; nothing when unknown.
    std::optional<QMargins> FrameMarginsNow() const;
    // The outer frame in screen coordinates, as it is saved.
    QRect OuterGeometry() const;

private:
    void PlaceAtFirstShow(int triesLeft);

    QWidget &FWindow;
    TFrameMarginsQuery FFrameExtents;
    std::unique_ptr<TWindowPlacementStore> FStore;
    bool FShown = false;
    std::optional<QSize> FRestored;     // the stored outer size, made sane
    std::optional<QMargins> FFrame;     // the frame asked of the window manager before the first show
    std::optional<QRect> FPlacedClient; // where the first show put the client area
};
