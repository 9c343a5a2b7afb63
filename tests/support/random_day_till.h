#pragma once

#include "services/shifts/shift_session.h"
#include "support/random_day.h"
#include "support/sale_completion_rig.h"

#include <QHash>
#include <QString>

#include <memory>

class CashDrawer;
class RandomDaySecondTill;
class CashEntryStore;
class RefundStore;
class SalesFiguresStore;
class ShiftClosing;
class ShiftStore;

// One till living through a RandomDay::Day: the order engine and the
// stand-in cloud of SaleCompletionRig, with the shift of RandomDay::kThisCashier
// opened at the day's shift start. `write` sends every planned event through
// the till's own paths, at its time on the fixed clock: sales through
// SaleCompletion (held ones through the order engine's hold, splits by amount
// through the part payment and the order holding the rest, splits by product
// through SplitProductFlow), voids through HeldOrderVoid, refunds through
// RefundProcessing as the refund dialog starts it, cash in and out through
// CashDrawer, and the other till's rows through the history pulls as the
// cloud answers them (RandomDaySecondTill).
class RandomDayTill
{
public:
    explicit RandomDayTill(const RandomDay::Day &day);
    ~RandomDayTill();
    RandomDayTill(const RandomDayTill &) = delete;
    RandomDayTill &operator=(const RandomDayTill &) = delete;

    bool isReady() const { return m_ready; }
    // False when a write failed; the ledger's notes say which.
    bool write();
    const RandomDay::Ledger &ledger() const { return m_ledger; }

    QString deviceId() const;
    ShiftSession session() const;
    LocalDatabase &database() { return m_rig.database(); }
    SaleCompletionRig &rig() { return m_rig; }
    SalesFiguresStore &sales() { return *m_sales; }
    CashEntryStore &cashEntries() { return *m_cashEntries; }
    ShiftStore &shifts() { return *m_shifts; }
    ShiftClosing &closing() { return *m_closing; }
    CashDrawer &drawer() { return *m_drawer; }

private:
    struct Paid
    {
        bool stored = false;
        Transaction sale { {}, {}, {}, {}, {}, {}, 0, 0, 0, {} };
        double charged = 0;
        double remaining = 0;
    };

    Order orderOf(const RandomDay::Sale &sale) const;
    Paid pay(const Order &order, const RandomDay::Tender &tender, std::optional<double> part, bool inShift);
    const Order *held(const QString &id);
    // Records a paid row; `bill` is the bill's first row.
    void keep(const Paid &paid, const QString &bill, bool rest, const QDateTime &createdAt);
    void keepUnpaid(const Order &order, const QString &bill, bool rest, const QDateTime &createdAt);
    RandomDay::Row *row(const QString &id);

    bool paySale(int index);
    bool payRest(int index);
    bool holdSale(int index);
    bool voidSale(int index);
    bool refund(int index);
    bool cashMove(const RandomDay::CashMove &move);
    int customerPoints();
    // The history pulls at `at` on the day; the last one records the
    // second till's day.
    bool pullOther(const QTime &at, bool last);
    bool fail(const QString &what);

    const RandomDay::Day m_day;
    SaleCompletionRig m_rig;
    std::unique_ptr<SaleCompletion> m_completion;
    std::unique_ptr<SalesFiguresStore> m_sales;
    std::unique_ptr<CashEntryStore> m_cashEntries;
    std::unique_ptr<ShiftStore> m_shifts;
    std::unique_ptr<RefundStore> m_refunds;
    std::unique_ptr<ShiftClosing> m_closing;
    std::unique_ptr<CashDrawer> m_drawer;
    // After the rig: it answers the rig's stand-in while it lives.
    std::unique_ptr<RandomDaySecondTill> m_secondTill;
    RandomDay::Ledger m_ledger;
    // Sale index to the id of the row holding its rest.
    QHash<int, QString> m_restOf;
    bool m_ready = false;
};
