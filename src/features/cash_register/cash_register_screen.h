#pragma once

#include "services/shifts/drawer_figures.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class AuthProvider;
class CashDrawer;
class OrderProvider;
class OutletInfo;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// The drawer page: the running shift's sales recap, the estimated cash in
// the drawer and the cash entries, with the "Kas" button for manual cash in
// and out. Owners, managers and cashiers allowed to see totals get three
// tabs; anybody else only the entries. The page set is fixed when it opens.
// It reads again when the shift or the order counter moves, and when the
// drawer says a refund or a cash entry was stored.
class CashRegisterScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        AuthProvider *auth = nullptr;
        const OutletInfo *outlet = nullptr;
        // The tax's name and the order counter whose moves mean a new sale.
        OrderProvider *orders = nullptr;
        CashDrawer *drawer = nullptr;
        // The success message after an entry; QivDialog::show when empty.
        std::function<void(QWidget *context, const QString &title, const QString &message)> showSuccess;
    };

    explicit CashRegisterScreen(Collaborators collaborators, QWidget *parent = nullptr);

    bool showsTotals() const { return m_showTotals; }

public Q_SLOTS:
    // Both reads again (the refresh action and F5).
    void refresh();
    // The "Kas" button.
    void addEntry();

private:
    void checkReloadTriggers();
    QCoro::Task<> load();
    void render();
    QWidget *recapPage();
    QWidget *cashPage();
    QWidget *historyPage();
    void entryAdded(const CashEntry &entry);

    Collaborators m_with;
    bool m_showTotals = false;
    QList<CashEntry> m_entries;
    DrawerFigures m_figures;
    qint64 m_lastCounter = -1;
    std::optional<QDateTime> m_lastShiftStart;
    bool m_loading = false;
    bool m_loadWaiting = false;
    // Raised by every load and by a new entry: a result older than the
    // newest state is dropped, never shown over it.
    quint64 m_generation = 0;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<QVBoxLayout *> m_pageBodies;
};
