#include "ui/system_ui_mode.h"

#include "utils/log.h"

#include <QScreen>
#include <QTimer>

namespace {
// A window manager answers a full-screen request within a few frames; only
// after that does a window of the old size mean nobody will.
constexpr int kFullScreenAnswerMs = 400;
} // namespace

void SystemUiMode::applyToWindow()
{
    if (!m_enabled || !m_requested || !m_window || m_window->isFullScreen())
        return;
    m_window->showFullScreen();
    const QPointer<QWidget> window = m_window;
    QTimer::singleShot(kFullScreenAnswerMs, window, [window] { coverScreenIfRefused(window); });
}

void SystemUiMode::coverScreenIfRefused(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    QScreen *screen = window->screen();
    // Too small leaves a black band, too large cuts the till's edges off.
    if (!screen || window->geometry() == screen->geometry())
        return;
    QIV_INFO("Startup") << "Full screen was not honoured; sizing the window to the screen";
    window->setGeometry(screen->availableGeometry());
}

void SystemUiMode::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool SystemUiMode::isEnabled() const
{
    return m_enabled;
}

void SystemUiMode::setWindow(QWidget *window)
{
    m_window = window;
    applyToWindow();
}

void SystemUiMode::requestImmersiveSticky()
{
    m_requested = true;
    applyToWindow();
}

bool SystemUiMode::isRequested() const
{
    return m_requested;
}
