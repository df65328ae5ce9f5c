#pragma once
// The programs' identity on the desktop: the reverse-DNS id that their desktop entry,
// icon and AppStream metadata share, and the icon of their windows, tray icon and
// message boxes.
class QIcon;

// The icon theme's icon of that id, else the PNGs installed beside the program
// (share/icons/hicolor/ beside its bin/ folder, in the build tree too); null when
// neither exists.
QIcon ProductIcon();

// Gives the running QApplication the desktop entry's name (so that desktops match its
// windows to the entry) and the icon as the default for every window.
void UseProductIdentity();
