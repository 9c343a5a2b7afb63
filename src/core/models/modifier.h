#pragma once

#include <QString>

// One option a modifier group offers (extra shot, less sugar). The price is
// per unit of the line it is chosen on.
struct Modifier
{
    QString id;
    QString name;
    double price = 0;

    bool operator==(const Modifier &other) const;
};
