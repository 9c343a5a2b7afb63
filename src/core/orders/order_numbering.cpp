/*
 * Gives orders their numbers, preferring a sequence fetched from the cloud and falling back to a
 * number built from a saved counter and a device number. Both paths share that counter: a cloud
 * answer overwrites it, and a local number first raises it by one. load should finish before
 * numbers are drawn, since until then the defaults for the device stand in. An order can be
 * numbered while its cloud request is still running, so a set of order ids tells the late answer
 * to leave that order alone.
 */
#include "orders/order_numbering.h"

#include "cloud/transaction_sequence_service.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QPointer>

OrderNumbering::OrderNumbering(OrderBook &book, Preferences &preferences, DeviceIdService &deviceIds,
    TransactionSequenceService &sequences, QObject *parent)
    : QObject(parent), m_book(book), m_preferences(preferences), m_deviceIds(deviceIds), m_sequences(sequences)
{ }

int OrderNumbering::deviceNumberFor(const QString &deviceId)
{
    // Unsigned arithmetic wraps on overflow, so long ids are fine. For "AB": 65 * 31 + 66 = 2081,
    // 2081 % 98 = 23, giving 24.
    quint32 hash = 0;
    for (const QChar unit : deviceId)
        hash = hash * 31u + unit.unicode();
    return static_cast<int>(hash % 98u) + 1;
}

QCoro::Task<void> OrderNumbering::load()
{
    QPointer<OrderNumbering> self(this);
    m_counter = m_preferences.getInt(QStringLiteral("order_counter"), 0);
    const QString shortId = co_await m_deviceIds.getShortDeviceId();
    if (!self)
        co_return;
    m_shortDeviceId = shortId;
    // A stored number wins over a fresh derivation, so the suffix of local numbers stays the same
    // between runs.
    if (const std::optional<qint64> stored = m_preferences.getInt(QStringLiteral("device_number"))) {
        m_deviceNumber = static_cast<int>(*stored);
    } else {
        const QString deviceId = co_await m_deviceIds.getDeviceId();
        if (!self)
            co_return;
        // An empty id would hash to 0 and be saved as device number 1; returning first saves
        // nothing, so the next load tries again.
        if (deviceId.isEmpty()) {
            QIV_WARN("OrderProvider") << "Error loading order counter: no device id";
            co_return;
        }
        m_deviceNumber = deviceNumberFor(deviceId);
        m_preferences.setInt(QStringLiteral("device_number"), m_deviceNumber);
    }
    QIV_DEBUG("OrderProvider") << "OrderCounter: " << m_counter << ", DeviceId: " << m_shortDeviceId
                               << ", DeviceNum: " << m_deviceNumber;
}

QString OrderNumbering::localNumber() const
{
    // With counter 7 and device number 24, 5 March 2025 gives "250305007-24"; a counter of 1000
    // simply takes four digits.
    const QDate today = Clock::now().date();
    return QStringLiteral("%1%2%3%4-%5")
        .arg(today.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(today.month(), 2, 10, QLatin1Char('0'))
        .arg(today.day(), 2, 10, QLatin1Char('0'))
        .arg(m_counter, 3, 10, QLatin1Char('0'))
        .arg(m_deviceNumber);
}

void OrderNumbering::saveCounter()
{
    m_preferences.setInt(QStringLiteral("order_counter"), m_counter);
}

QCoro::Task<std::optional<QString>> OrderNumbering::cloudNumber()
{
    bool whole = false;
    // A cashier number that is missing or not an integer is sent as 0.
    const int cashierNumber = m_book.cashierNumber.value_or(QStringLiteral("00")).toInt(&whole);
    TransactionSequenceService::Request request { .outletId = m_book.outletId,
        .deviceId = m_shortDeviceId,
        .deviceNumber = m_deviceNumber,
        .cashierId = m_book.currentUserId,
        .cashierNumber = whole ? cashierNumber : 0 };
    QPointer<OrderNumbering> self(this);
    const std::optional<TransactionSequence> answer = co_await m_sequences.getNextSequence(request);
    if (!self || !answer || answer->orderNumber.isEmpty())
        co_return std::nullopt;
    // Local numbers continue from the cloud's sequence: after 41, the next local one uses 42.
    m_counter = answer->sequence;
    saveCounter();
    co_return std::optional<QString>(answer->orderNumber);
}

QCoro::Task<void> OrderNumbering::numberNewOrder(QString orderId)
{
    QPointer<OrderNumbering> self(this);
    const std::optional<QString> fromCloud = co_await cloudNumber();
    if (!self)
        co_return;
    // numberNow got here first. Removing the id uses up the mark, and leaving before the fallback
    // keeps the counter from being raised a second time.
    if (m_numberedNow.remove(orderId))
        co_return;
    QString number;
    if (fromCloud) {
        number = *fromCloud;
    } else {
        ++m_counter;
        saveCounter();
        number = localNumber();
    }
    // The order may have been held or recalled during the wait, so it is looked up by id again in
    // both places; if it is in neither, the number is dropped.
    if (m_book.currentOrder && m_book.currentOrder->id == orderId) {
        m_book.currentOrder = m_book.currentOrder->copyWith({ .orderNumber = number });
        m_book.notifyChanged();
        co_return;
    }
    for (Order &held : m_book.holdOrders) {
        if (held.id == orderId) {
            held = held.copyWith({ .orderNumber = number });
            m_book.notifyChanged();
            co_return;
        }
    }
}

QCoro::Task<QString> OrderNumbering::next()
{
    QPointer<OrderNumbering> self(this);
    const std::optional<QString> fromCloud = co_await cloudNumber();
    // cloudNumber also returns nothing when this object is gone, so that case must be ruled out
    // before the fallback touches the counter.
    if (!self)
        co_return QString();
    if (fromCloud) {
        QIV_DEBUG("OrderProvider") << "Generated order number from server: " << *fromCloud;
        co_return QString(*fromCloud);
    }
    QIV_DEBUG("OrderProvider") << "Server unavailable, using local format";
    ++m_counter;
    saveCounter();
    co_return localNumber();
}

QString OrderNumbering::numberNow(const QString &orderId)
{
    if (m_book.currentOrder && m_book.currentOrder->id == orderId && !m_book.currentOrder->orderNumber.isEmpty())
        return m_book.currentOrder->orderNumber;
    for (const Order &held : std::as_const(m_book.holdOrders)) {
        if (held.id == orderId && !held.orderNumber.isEmpty())
            return held.orderNumber;
    }
    ++m_counter;
    saveCounter();
    const QString number = localNumber();
    // Marked before listeners are notified, for numberNewOrder to find when its answer arrives.
    m_numberedNow.insert(orderId);
    if (m_book.currentOrder && m_book.currentOrder->id == orderId)
        m_book.currentOrder = m_book.currentOrder->copyWith({ .orderNumber = number });
    for (Order &held : m_book.holdOrders) {
        if (held.id == orderId)
            held = held.copyWith({ .orderNumber = number });
    }
    m_book.notifyChanged();
    return number;
}
