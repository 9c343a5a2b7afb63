#pragma once

#include <QPointer>
#include <QWidget>

// Full-screen presentation of the till's window. On a desktop the immersive
// mode is the window shown full screen; development runs (--windowed) and
// headless runs keep an ordinary window.
class SystemUiMode
{
public:
    SystemUiMode() = delete;

    static void setEnabled(bool enabled);
    static bool isEnabled();
    // The window the mode applies to; shown full screen once registered when requested.
    static void setWindow(QWidget *window);
    // Requested at start-up and again whenever the till returns to the front.
    static void requestImmersiveSticky();
    static bool isRequested();
};
