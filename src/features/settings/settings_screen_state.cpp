/*
 * Keeps the chosen entry and tab, emits changed() after each choice even when the value is the
 * same, and makes each page state at most once, as a child of this object.
 */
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

void SettingsScreenState::attachPages(
    const SyncDataState::Collaborators &syncData, const PrintingSettingsCollaborators &printing)
{
    // Either state may be made without the other, so a later call can still add the one whose
    // services were lacking.
    if (!m_syncData && syncData.steps)
        m_syncData = new SyncDataState(syncData, this);
    if (!m_printing && printing.printers && printing.orders && printing.auth && printing.outlet
        && printing.preferences) {
        m_printing = new PrintingSettingsState(printing, this);
        m_printing->start();
    }
}
