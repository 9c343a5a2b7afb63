#pragma once

#include "utils/result.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

// One rental of a billing unit: open time ("bebas", billed by the minute) or
// a fixed package ("paket"). Field names are the columns of billing_sessions.
class BillingSession
{
public:
    QString id;
    QString unitId;
    QString productId;
    QString productName;
    double hourlyRate = 0;
    std::optional<QString> orderId;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    QString mode = QStringLiteral("bebas");
    std::optional<qint64> durationSeconds; // booked duration of a "paket" session
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    QString status = QStringLiteral("running"); // "running", "habis" or "ended"
    std::optional<double> finalAmount;
    std::optional<QString> cashierName;

    // Fails when id, unitId, productId or startedAt is missing or unreadable.
    static Result<BillingSession> fromMap(const QVariantMap &row);
    QVariantMap toMap() const;

    bool isPaket() const { return mode == QLatin1String("paket"); }
    bool isBebas() const { return mode == QLatin1String("bebas"); }
    // A "paket" session without a booked duration counts as expired.
    bool isExpired() const;
    // Up to endedAt once ended, up to now while running.
    std::chrono::milliseconds elapsedDuration() const;
    std::chrono::seconds remainingDuration() const;
    // Every started minute is charged at a sixtieth of the hourly rate.
    double estimatedAmount() const;
    std::optional<QDateTime> estimatedEndAt() const;

    bool operator==(const BillingSession &other) const = default;
};
