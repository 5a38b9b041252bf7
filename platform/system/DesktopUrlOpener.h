#pragma once

#include <QUrl>

#include <functional>

// Hands web addresses to the desktop's browser. Only http and https addresses leave the program: a file:, a
// custom scheme or a relative address could start a local program through the desktop's handlers.
bool openDesktopUrl(const QUrl &url);
// Replaces the desktop hand-over (tests); an empty function restores it.
void setDesktopUrlHandler(const std::function<bool(const QUrl &)> &handler);
