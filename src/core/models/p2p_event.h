#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// An order event exchanged between the tills of one outlet, identified by
// the device that made it and that device's sequence number.
class P2PEvent
{
public:
    QString id;
    QString deviceId;
    qint64 localSeq = 0;
    QString eventType; // "item_added", "item_voided" ...
    QVariantMap payload;
    QDateTime createdAt;

    bool operator==(const P2PEvent &other) const = default;
};
