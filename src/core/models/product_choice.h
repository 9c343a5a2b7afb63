#pragma once

#include <QString>

// A product as a tick box offers it: an option group's or a promotion's
// products.
struct ProductChoice
{
    QString id;
    QString name;
};
