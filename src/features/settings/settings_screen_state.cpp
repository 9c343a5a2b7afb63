#include "features/settings/settings_screen_state.h"

SettingsScreenState::SettingsScreenState(QObject *parent) : QObject(parent)
{ }

void SettingsScreenState::chooseEntry(int index)
{
    m_selectedMenuIndex = index;
    m_selectedProductTab = 0;
    Q_EMIT changed();
}

void SettingsScreenState::clearEntry()
{
    m_selectedMenuIndex = -1;
    Q_EMIT changed();
}

void SettingsScreenState::chooseProductTab(int index)
{
    m_selectedProductTab = index;
    Q_EMIT changed();
}
