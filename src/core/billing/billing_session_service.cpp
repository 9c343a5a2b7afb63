/*
 * Starts, extends, moves, links, ends and prices billing sessions on top of a BillingStore. No
 * session data is held here: reads and writes go through m_store, and a failure there is handed
 * back to the caller as a failed Result. Two kinds of session shape the rules: a paket has a set
 * duration that also fixes its price, while a bebas session is charged by its running estimate.
 */
#include "billing/billing_session_service.h"

#include "models/billing_session.h"
#include "utils/clock.h"
#include "utils/new_id.h"

#include <algorithm>

BillingSessionService::BillingSessionService(LocalDatabase &database) : m_store(database)
{ }

Result<QList<BillingUnit>> BillingSessionService::getUnits()
{
    return m_store.units();
}

Result<QHash<QString, BillingSession>> BillingSessionService::getRunningSessionsByUnit()
{
    Result<QList<BillingSession>> sessions = m_store.openSessions();
    if (!sessions)
        return sessions.error();
    QHash<QString, BillingSession> byUnit;
    // insert() replaces an earlier entry, so if a unit has two open sessions, the later one in the
    // store's list is kept.
    for (const BillingSession &session : *sessions)
        byUnit.insert(session.unitId, session);
    return byUnit;
}

Result<void> BillingSessionService::markExpiredIfNeeded(const BillingSession &session)
{
    // Only a paket that is marked running and past its time gets written; other cases succeed
    // without touching the store. The caller's copy keeps its old status after the write.
    if (!session.isPaket() || session.status != QLatin1String("running") || !session.isExpired())
        return Result<void>::success();
    return m_store.markHabis(session.id);
}

Result<BillingSession> BillingSessionService::startSession(const QString &cashierName,
    const std::optional<QString> &customerName, std::optional<qint64> durationSeconds, const QString &mode,
    const BillingProductRecord &product, const BillingUnit &unit)
{
    BillingSession session;
    session.id = newId();
    session.unitId = unit.id;
    session.productId = product.id;
    session.productName = product.name;
    session.hourlyRate = product.hourlyRate;
    session.mode = mode;
    // A duration passed with another mode is ignored, and the field stays empty.
    if (mode == QLatin1String("paket"))
        session.durationSeconds = durationSeconds;
    session.startedAt = Clock::now();
    session.status = QStringLiteral("running");
    session.customerName = customerName;
    session.cashierName = cashierName;
    if (Result<void> inserted = m_store.insertSession(session); !inserted)
        return inserted.error();
    return session;
}

Result<std::optional<BillingSession>> BillingSessionService::getSessionById(const QString &sessionId)
{
    return m_store.session(sessionId);
}

Result<QList<BillingExtensionRecord>> BillingSessionService::getExtensions(const QString &sessionId)
{
    return m_store.extensions(sessionId);
}

Result<void> BillingSessionService::extendSession(
    const QString &sessionId, qint64 addedSeconds, const QString &cashierName)
{
    Result<std::optional<BillingSession>> found = m_store.session(sessionId);
    if (!found)
        return found.error();
    // An unknown id writes nothing and still returns success, so a caller that needs to know must
    // look the session up itself.
    if (!found->has_value())
        return Result<void>::success();
    // The store receives both the new total and the addition: 3600 s extended by 1800 s passes
    // 5400 and 1800. A session without a duration counts from 0.
    const qint64 duration = (*found)->durationSeconds.value_or(0) + addedSeconds;
    return m_store.extend(sessionId, duration, newId(), addedSeconds, Clock::now(), cashierName);
}

Result<void> BillingSessionService::moveUnit(const QString &sessionId, const QString &unitId)
{
    return m_store.moveUnit(sessionId, unitId);
}

Result<void> BillingSessionService::linkOrder(const QString &sessionId, const QString &orderId)
{
    return m_store.linkOrder(sessionId, orderId);
}

Result<void> BillingSessionService::endSession(
    const QString &sessionId, const std::optional<QString> &orderId, double finalAmount)
{
    // The amount is passed on as the caller gave it and is not checked against amountDue().
    return m_store.endSession(sessionId, orderId, finalAmount, Clock::now());
}

Result<QList<BillingProductRecord>> BillingSessionService::getBillingProducts()
{
    return m_store.billingProducts();
}

double BillingSessionService::amountDue(const BillingSession &session)
{
    // A clock set back below the start must not turn the time into a credit.
    if (session.isBebas())
        return std::max(0.0, session.estimatedAmount());
    // Charged for the whole stored duration, whether or not the time has been used up.
    return packagePrice(session.durationSeconds, session.hourlyRate);
}

double BillingSessionService::packagePrice(std::optional<qint64> durationSeconds, double hourlyRate)
{
    // No duration gives a price of 0 rather than an error.
    if (!durationSeconds)
        return 0;
    // Seconds become hours before the rate applies: 5400 s at 20000 an hour is 1.5 × 20000 =
    // 30000. Nothing is rounded here.
    return double(*durationSeconds) / 3600.0 * hourlyRate;
}
