#pragma once

#include "utils/json_util.h"

#include <QDateTime>
#include <QString>

// An order event exchanged between the tills of one outlet, identified by
// the device that made it and that device's sequence number. The payload
// keeps its key order and number forms ("2.0"), so the stored text and the
// text on the wire are the ones the sender built.
class P2PEvent
{
public:
    QString id;
    QString deviceId;
    qint64 localSeq = 0;
    QString eventType; // "item_added", "item_voided" ...
    OrderedJson payload = OrderedJson::object();
    QDateTime createdAt;

    bool operator==(const P2PEvent &other) const = default;
};
