#pragma once

#include "orders/order_book.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class DeviceIdService;
class Preferences;
class TransactionSequenceService;

// Order numbers: the cloud's sequence when it answers, else the local form
// from this till's counter and device number.
class OrderNumbering : public QObject
{
public:
    OrderNumbering(OrderBook &book, Preferences &preferences, DeviceIdService &deviceIds,
        TransactionSequenceService &sequences, QObject *parent = nullptr);

    qint64 counter() const { return m_counter; }
    QString shortDeviceId() const { return m_shortDeviceId; }
    int deviceNumber() const { return m_deviceNumber; }

    // The counter, the short device id and the device number (derived once
    // from the device id, then kept in the preferences).
    QCoro::Task<void> load();
    // 1 to 98, from a 31-multiplier hash of the device id's UTF-16 units.
    static int deviceNumberFor(const QString &deviceId);
    // yyMMdd + counter (at least 3 digits) + "-" + device number.
    QString localNumber() const;
    // Waits for the cloud; the local form when it gives no number.
    QCoro::Task<QString> next();
    // Numbers an order already in use (open or held) once the number is known.
    QCoro::Task<void> numberNewOrder(QString orderId);
    // The number of an order that is stored now (paid or held) while the
    // cloud has not answered yet: its own number when it has one, else the
    // next local number, which the late answer then leaves alone.
    QString numberNow(const QString &orderId);

private:
    QCoro::Task<std::optional<QString>> cloudNumber();
    void saveCounter();

    OrderBook &m_book;
    Preferences &m_preferences;
    DeviceIdService &m_deviceIds;
    TransactionSequenceService &m_sequences;
    qint64 m_counter = 0;
    QString m_shortDeviceId = QStringLiteral("DEV");
    int m_deviceNumber = 1;
    // Orders numbered by numberNow while their cloud number was on its way.
    QSet<QString> m_numberedNow;
};
