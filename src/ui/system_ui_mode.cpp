#include "ui/system_ui_mode.h"

void SystemUiMode::applyToWindow()
{
    if (m_enabled && m_requested && m_window && !m_window->isFullScreen())
        m_window->showFullScreen();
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
