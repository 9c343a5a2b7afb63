/*
 * Converts a rental between its database row and the typed object, and works out its time and
 * charge. fromMap refuses a row without its identifying columns or start, and fills in or leaves
 * unset the rest. The time methods build on elapsedDuration, which measures up to endedAt or else
 * up to Clock::now(), so for a running session two calls can give different results.
 */
#include "models/billing_session.h"

#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/row_value.h"

#include <algorithm>
#include <cmath>

namespace {

// An unset text becomes an invalid QVariant, which Qt SQL binds as NULL; an empty string would be
// stored as a value.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

Result<BillingSession> BillingSession::fromMap(const QVariantMap &row)
{
    BillingSession session;
    // Pairs each required column with the member it fills; the first one missing ends the
    // conversion and is named in the error.
    for (auto [key, target] : { std::pair { "id", &session.id }, std::pair { "unitId", &session.unitId },
             std::pair { "productId", &session.productId } }) {
        const auto text = RowValue::text(row, QLatin1String(key));
        if (!text)
            return Result<BillingSession>::failure(
                QStringLiteral("billing session without %1").arg(QLatin1String(key)));
        *target = *text;
    }
    // A missing start and an unreadable one take the same exit, because every duration below is
    // counted from it.
    session.startedAt = IsoTime::parse(RowValue::text(row, QStringLiteral("startedAt")).value_or(QString()));
    if (!session.startedAt.isValid())
        return Result<BillingSession>::failure(QStringLiteral("billing session without a readable startedAt"));

    // From here on nothing fails: an absent column takes a default or stays unset.
    session.productName = RowValue::text(row, QStringLiteral("productName")).value_or(QString());
    session.hourlyRate = RowValue::number(row, QStringLiteral("hourlyRate")).value_or(0);
    session.mode = RowValue::text(row, QStringLiteral("mode")).value_or(QStringLiteral("bebas"));
    session.status = RowValue::text(row, QStringLiteral("status")).value_or(QStringLiteral("running"));
    // A duration past what a double holds exactly (and far past any booking)
    // is unreadable; converting it would overflow.
    constexpr double kLongestDuration = 9007199254740992.0; // 2^53
    // Fractions are cut toward zero, so 3600.9 becomes 3600. NaN, infinities and oversized values
    // leave the duration unset, and a "paket" session then counts as expired.
    if (const auto duration = RowValue::number(row, QStringLiteral("durationSeconds"));
        duration && std::isfinite(*duration) && std::fabs(*duration) <= kLongestDuration)
        session.durationSeconds = qint64(std::trunc(*duration));
    // An unreadable end is left unset, so elapsed time keeps running to now.
    if (const auto ended = RowValue::text(row, QStringLiteral("endedAt"))) {
        const QDateTime parsed = IsoTime::parse(*ended);
        if (parsed.isValid())
            session.endedAt = parsed;
    }
    session.finalAmount = RowValue::number(row, QStringLiteral("finalAmount"));
    session.orderId = RowValue::text(row, QStringLiteral("orderId"));
    session.customerId = RowValue::text(row, QStringLiteral("customerId"));
    session.customerName = RowValue::text(row, QStringLiteral("customerName"));
    session.cashierName = RowValue::text(row, QStringLiteral("cashierName"));
    return session;
}

// Uses the same keys as fromMap; a column added to one has to be added to the other or it is lost
// on the round trip.
QVariantMap BillingSession::toMap() const
{
    QVariantMap row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("unitId"), unitId);
    row.insert(QStringLiteral("productId"), productId);
    row.insert(QStringLiteral("productName"), productName);
    row.insert(QStringLiteral("hourlyRate"), hourlyRate);
    row.insert(QStringLiteral("orderId"), textOrNull(orderId));
    row.insert(QStringLiteral("customerId"), textOrNull(customerId));
    row.insert(QStringLiteral("customerName"), textOrNull(customerName));
    row.insert(QStringLiteral("mode"), mode);
    // Unset must stay distinct from 0, which would be a booking of no length.
    row.insert(QStringLiteral("durationSeconds"), durationSeconds ? QVariant(*durationSeconds) : QVariant());
    row.insert(QStringLiteral("startedAt"), IsoTime::toLocalIso(startedAt));
    row.insert(QStringLiteral("endedAt"), endedAt ? QVariant(IsoTime::toLocalIso(*endedAt)) : QVariant());
    row.insert(QStringLiteral("status"), status);
    row.insert(QStringLiteral("finalAmount"), finalAmount ? QVariant(*finalAmount) : QVariant());
    row.insert(QStringLiteral("cashierName"), textOrNull(cashierName));
    return row;
}

std::chrono::milliseconds BillingSession::elapsedDuration() const
{
    const QDateTime end = endedAt ? *endedAt : Clock::now();
    // A clock set back below the start has used no time: the display must
    // not count backwards nor a package grow past its booked length.
    return std::chrono::milliseconds(std::max<qint64>(0, startedAt.msecsTo(end)));
}

// Elapsed time is cut to whole seconds first: with 3600 booked and 3599.9 s used, 1 second
// remains. Never negative. An open session also gives 0, so ask isExpired() whether time has run
// out.
std::chrono::seconds BillingSession::remainingDuration() const
{
    if (!durationSeconds)
        return std::chrono::seconds(0);
    const qint64 elapsedSeconds = std::chrono::duration_cast<std::chrono::seconds>(elapsedDuration()).count();
    return std::chrono::seconds(std::max<qint64>(0, *durationSeconds - elapsedSeconds));
}

bool BillingSession::isExpired() const
{
    // The mode test comes first because an open session has 0 remaining too. The status text plays
    // no part.
    return isPaket() && remainingDuration().count() == 0;
}

// Charges time used, not time booked, in both modes, and leaves finalAmount alone.
double BillingSession::estimatedAmount() const
{
    const qint64 elapsedSeconds = std::chrono::duration_cast<std::chrono::seconds>(elapsedDuration()).count();
    // Rounds up to whole minutes: 60 s gives 119 / 60 = 1, 61 s gives 120 / 60 = 2, and 0 s stays
    // 0. At 30000 an hour, 61 s cost 500 * 2 = 1000.
    const qint64 startedMinutes = (elapsedSeconds + 59) / 60;
    return (hourlyRate / 60) * double(startedMinutes);
}

std::optional<QDateTime> BillingSession::estimatedEndAt() const
{
    if (!isPaket() || !durationSeconds)
        return std::nullopt;
    // Counted from the start alone, so it may already lie in the past and does not move when
    // endedAt is set.
    return startedAt.addSecs(*durationSeconds);
}
