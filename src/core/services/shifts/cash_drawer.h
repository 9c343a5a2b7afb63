#pragma once

#include "cloud/api_response.h"
#include "services/shifts/drawer_figures.h"
#include "services/shifts/shift_session.h"
#include "store/sales/cash_entry_store.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class SalesFiguresStore;

// The drawer page's reads and the manual cash entry's save, widget-free.
// The page reads only this till's paid sales and its own cash entries since
// the shift began (today's midnight without a shift), as the closing does.
// It says when the drawer's money changed (an entry or a refund stored), so
// a page showing it reads again.
class CashDrawer : public QObject
{
    Q_OBJECT

public:
    struct Collaborators
    {
        ShiftSession session;
        SalesFiguresStore *sales = nullptr;
        CashEntryStore *cashEntries = nullptr;
        // This device's id.
        std::function<QCoro::Task<QString>()> deviceId;
        // The direct upload to the cloud's cash register; never throws.
        std::function<QCoro::Task<ApiResponse>(OrderedJson body)> postEntry;
        // Starts an upload of pending rows; nobody waits for it.
        std::function<void()> requestPush;
    };

    explicit CashDrawer(Collaborators collaborators, QObject *parent = nullptr);

    // The stored text the page's reads start at.
    QString periodStart() const;
    QCoro::Task<Result<QList<CashEntry>>> loadEntries(QString from);
    QCoro::Task<Result<DrawerFigures>> loadSummary(QString from);

    // A new entry of the signed-in cashier ("Kasir" without one), now.
    CashEntryStore::NewEntry draft(const QString &type, double amount, const QString &notes) const;
    // Stores the entry pending upload, then sends it: accepted (200, 201)
    // marks it uploaded, anything else asks for a push and leaves it to the
    // push cycle. Only a failed insert is an error: once stored the entry
    // counts as saved, and saving the same id again stores nothing new.
    QCoro::Task<Result<CashEntry>> save(CashEntryStore::NewEntry entry);

    // A refund has stored its drawer entries and changed its sale.
    void refundStored();

Q_SIGNALS:
    // A cash entry or a refund was stored: the drawer's figures are stale.
    void changed();

private:
    Collaborators m_with;
};
