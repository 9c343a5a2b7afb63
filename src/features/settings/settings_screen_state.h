#pragma once

#include "features/settings/printing_settings_state.h"
#include "features/settings/sync_data_state.h"

#include <QObject>

// What the settings screen has chosen, kept by the main shell for as long as
// it is open, so the operator comes back to the page left.
class SettingsScreenState : public QObject
{
    Q_OBJECT

public:
    explicit SettingsScreenState(QObject *parent = nullptr);

    // -1 when nothing is chosen.
    int selectedMenuIndex() const { return m_selectedMenuIndex; }
    // Among the tabs the signed-in user sees, not among all tabs.
    int selectedProductTab() const { return m_selectedProductTab; }

    // Any tap on an entry, the chosen one too, starts at the first tab.
    void chooseEntry(int index);
    void clearEntry();
    void chooseProductTab(int index);

    // The page states live as long as the shell: a manual sync runs on and
    // keeps its results while the operator is elsewhere. Made by the first
    // screen that has their services; later calls keep them.
    void attachPages(const SyncDataState::Collaborators &syncData, const PrintingSettingsCollaborators &printing);
    SyncDataState *syncData() const { return m_syncData; }
    PrintingSettingsState *printing() const { return m_printing; }

Q_SIGNALS:
    void changed();

private:
    int m_selectedMenuIndex = -1;
    int m_selectedProductTab = 0;
    SyncDataState *m_syncData = nullptr;
    PrintingSettingsState *m_printing = nullptr;
};
