#pragma once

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

Q_SIGNALS:
    void changed();

private:
    int m_selectedMenuIndex = -1;
    int m_selectedProductTab = 0;
};
