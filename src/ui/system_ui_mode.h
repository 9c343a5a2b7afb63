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

private:
    void applyToWindow();

    bool m_enabled = true;
    bool m_requested = false;
    QPointer<QWidget> m_window;
};
