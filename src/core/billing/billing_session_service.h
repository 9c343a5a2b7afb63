#pragma once

#include "models/billing_session.h"
#include "models/billing_unit.h"
#include "store/outlet/billing_store.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// The rules of timed billing over the local billing tables: which sessions
// occupy which units, how a session starts, runs out, is extended, moved,
// tied to an order and ended, and what its time costs. Failures come back
// as error values; nothing here retries.
class BillingSessionService
{
public:
    explicit BillingSessionService(LocalDatabase &database);

    Result<QList<BillingUnit>> getUnits();
    // Unit id to its "running" or "habis" session.
    Result<QHash<QString, BillingSession>> getRunningSessionsByUnit();
    // Writes "habis" for a running package whose time is used up; nothing otherwise.
    Result<void> markExpiredIfNeeded(const BillingSession &session);
    // `durationSeconds` counts only for a package; the rate and name come
    // from the billing product's catalogue row.
    Result<BillingSession> startSession(const QString &cashierName, const std::optional<QString> &customerName,
        std::optional<qint64> durationSeconds, const QString &mode, const BillingProductRecord &product,
        const BillingUnit &unit);
    Result<std::optional<BillingSession>> getSessionById(const QString &sessionId);
    // Oldest first.
    Result<QList<BillingExtensionRecord>> getExtensions(const QString &sessionId);
    // Lengthens the package and runs it again; an unknown id writes nothing.
    Result<void> extendSession(const QString &sessionId, qint64 addedSeconds, const QString &cashierName);
    Result<void> moveUnit(const QString &sessionId, const QString &unitId);
    Result<void> linkOrder(const QString &sessionId, const QString &orderId);
    Result<void> endSession(const QString &sessionId, const std::optional<QString> &orderId, double finalAmount);

    // Available billing products by name, for the start sheet.
    Result<QList<BillingProductRecord>> getBillingProducts();

    // What the session costs now: every started minute of open time, or the
    // whole package whatever time was used.
    static double amountDue(const BillingSession &session);
    // The price of a package of `durationSeconds` at the hourly rate.
    static double packagePrice(std::optional<qint64> durationSeconds, double hourlyRate);

private:
    BillingStore m_store;
};
