#pragma once

#include <QUrl>

// Opens chat and mail links in the application the desktop has for them.
// Opening reports success as soon as an opener process starts, even when no
// application handles the link's scheme, so callers ask hasHandler() first.
class UrlLauncher
{
public:
    UrlLauncher() = delete;

    // Whether the desktop names an application for the link's scheme; true
    // where the desktop cannot be asked.
    static bool hasHandler(const QUrl &url);
    static bool open(const QUrl &url);
};
