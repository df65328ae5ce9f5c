#pragma once
// The application's title: window captions, message boxes, the tray icon's hint.
inline constexpr const char *kAppTitle = "Quorvane Deza";
