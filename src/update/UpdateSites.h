#pragma once
// The product's own addresses on the web, kept in this one place.

// The update document on the first update server, which is asked twice.
inline constexpr const char *kUpdateServer1 = "https://update.quorvane.org/updates/qvliteupdate.ini";
// The same document on the third update server, a separate host, asked last.
inline constexpr const char *kUpdateServer3 = "https://downloads.quorvane.net/quorvane/updates/qvliteupdate.ini";
// The product web site.
inline constexpr const char *kProductWebSite = "https://quorvane.org";
