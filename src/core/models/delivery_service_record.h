#pragma once

#include <QString>

// An active delivery service (`delivery_services`) an "online" order can
// be placed with.
struct DeliveryServiceRecord
{
    qint64 id = 0;
    QString name;
};
