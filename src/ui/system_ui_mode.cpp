#include "ui/system_ui_mode.h"

namespace {

bool g_enabled = true;
bool g_requested = false;
QPointer<QWidget> g_window;

void applyToWindow()
{
    if (g_enabled && g_requested && g_window && !g_window->isFullScreen())
        g_window->showFullScreen();
}

} // namespace

void SystemUiMode::setEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool SystemUiMode::isEnabled()
{
    return g_enabled;
}

void SystemUiMode::setWindow(QWidget *window)
{
    g_window = window;
    applyToWindow();
}

void SystemUiMode::requestImmersiveSticky()
{
    g_requested = true;
    applyToWindow();
}

bool SystemUiMode::isRequested()
{
    return g_requested;
}
