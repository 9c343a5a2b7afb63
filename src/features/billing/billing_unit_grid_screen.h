#pragma once

#include "models/billing_session.h"
#include "models/billing_unit.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class BillingSessionService;
class BillingUnitCard;
class OccupiedUnitSheet;
class OrderProvider;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class StartSessionSheet;

// The page on which a cashier runs time-billed units: every unit as free or
// occupied, a start sheet for a free one and the session's sheet for an
// occupied one. It reloads silently every few seconds while shown, so the
// times on the cards move and a used-up package turns "habis".
class BillingUnitGridScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // Required.
        BillingSessionService *sessions = nullptr;
        OrderProvider *orders = nullptr;
        // The signed-in employee's name; "Kasir" when nobody is signed in.
        std::function<QString()> cashierName;
        // Leaves the page for the selling page, which then shows the order
        // engine's open order (after "Tambah Order" and "Bayar", and on back).
        std::function<void()> closePage;
        std::chrono::milliseconds reloadInterval { 5000 };
    };

    // A downward drag this long from the top of the grid reloads it.
    static constexpr int kPullDistance = 80;

    explicit BillingUnitGridScreen(Collaborators collaborators, QWidget *parent = nullptr);
    ~BillingUnitGridScreen() override;

    // Marks used-up packages "habis" and reads the units and sessions again;
    // a silent load keeps the grid on screen while it reads.
    void load(bool silent = false);

    bool isLoading() const { return m_loading; }
    const QList<BillingUnit> &units() const { return m_units; }
    const QHash<QString, BillingSession> &occupied() const { return m_occupied; }
    BillingUnitCard *card(const QString &unitId) const;
    bool isEmptyShown() const;
    bool isReloadTimerActive() const { return m_reloadTimer.isActive(); }
    StartSessionSheet *startSheet() const { return m_startSheet; }
    OccupiedUnitSheet *occupiedSheet() const { return m_occupiedSheet; }

    // What tapping a card runs.
    void showStartSessionSheet(const BillingUnit &unit);
    void showOccupiedSheet(const BillingUnit &unit, const BillingSession &session);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void rebuildGrid();
    void refreshCards();
    void layoutCards();
    void buildUnitCard(BillingUnitCard *card, const BillingUnit &unit) const;
    void onCardClicked(const QString &unitId);
    QString cashierName() const;
    void leave();

    Collaborators m_with;
    QList<BillingUnit> m_units;
    QHash<QString, BillingSession> m_occupied;
    bool m_loading = true;
    QTimer m_reloadTimer;
    std::optional<int> m_pullStartY;

    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_gridHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<BillingUnitCard *> m_cards;
    QPointer<StartSessionSheet> m_startSheet;
    QPointer<OccupiedUnitSheet> m_occupiedSheet;
};
