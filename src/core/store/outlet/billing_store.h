#pragma once

#include "models/billing_extension_record.h"
#include "models/billing_product_record.h"
#include "models/billing_session.h"
#include "models/billing_unit.h"
#include "utils/result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class LocalDatabase;

// billing_units, billing_sessions, billing_session_extensions and
// billing_tv_pairings. Sessions live only on the till that started them;
// nothing here is uploaded.
class BillingStore
{
public:
    // Display devices announce themselves without any sign-in, so the table
    // they fill keeps only the most recent announcements.
    static constexpr int kMaxPairings = 200;

    explicit BillingStore(LocalDatabase &database);

    Result<QList<BillingUnit>> units();
    // Sessions whose status is "running" or "habis". A row that cannot be
    // read as a session is logged and left out, so one damaged row does not
    // hide every other unit's state.
    Result<QList<BillingSession>> openSessions();
    Result<std::optional<BillingSession>> session(const QString &sessionId);
    Result<void> insertSession(const BillingSession &session);
    // Only a session still "running" turns "habis".
    Result<void> markHabis(const QString &sessionId);
    // The new package length and the extension row, together or not at all.
    Result<void> extend(const QString &sessionId, qint64 durationSeconds, const QString &extensionId,
        qint64 addedSeconds, const QDateTime &extendedAt, const QString &cashierName);
    // Oldest first.
    Result<QList<BillingExtensionRecord>> extensions(const QString &sessionId);
    Result<void> moveUnit(const QString &sessionId, const QString &unitId);
    Result<void> linkOrder(const QString &sessionId, const QString &orderId);
    Result<void> endSession(
        const QString &sessionId, const std::optional<QString> &orderId, double finalAmount, const QDateTime &endedAt);

    // Available billing products by name.
    Result<QList<BillingProductRecord>> billingProducts();

    // Replaces the row with the same id, then trims the table to kMaxPairings.
    Result<void> savePairing(const QString &deviceName, const QString &ip, const QDateTime &pairedAt);
    Result<QList<QVariantMap>> pairings();

private:
    LocalDatabase &m_database;
};
