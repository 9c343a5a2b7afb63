#pragma once

#include <QString>

// One save of the raw-material form. The stock is written only with a new
// material: afterwards sales, refunds and cloud pulls own it.
struct RawMaterialWrite
{
    QString id;
    bool create = false;
    QString name;
    QString sku;
    QString unit;
    double cost = 0;
    double stock = 0;
    bool trackingActive = true;
    // Local ISO time of the save.
    QString now;
};
