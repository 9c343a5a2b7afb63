#pragma once

#include <QString>

// An option chosen on an order line. It carries its own name and price so a
// line keeps what was sold even after the catalogue changes; an option chosen
// twice appears twice in the line's list.
struct SelectedModifier
{
    QString id;
    QString name;
    double price = 0; // per unit of the line

    bool operator==(const SelectedModifier &other) const;
};
