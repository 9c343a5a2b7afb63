#pragma once

#include <QPointer>
#include <QWidget>

// Full-screen presentation of the till's window. On a desktop the immersive
// mode is the window shown full screen; development runs (--windowed) and
// headless runs keep an ordinary window.
class SystemUiMode
{
public:
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // The window the mode applies to; shown full screen once registered when requested.
    void setWindow(QWidget *window);
    // Requested at start-up and again whenever the till returns to the front.
    void requestImmersiveSticky();
    bool isRequested() const;

    // showFullScreen() is only a request: with no window manager (a bare X
    // server on a kiosk till) nobody acts on it and the window keeps its size,
    // cut off or with a black band. Such a window is given the screen's
    // available area itself; a window that fills its screen exactly is left alone.
    static void coverScreenIfRefused(QWidget *window);

private:
    void applyToWindow();

    bool m_enabled = true;
    bool m_requested = false;
    QPointer<QWidget> m_window;
};
