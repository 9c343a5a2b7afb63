#pragma once

#include <QDateTime>

class LocalDatabase;

// A small day of stock: "Gula" (gr, 500) used 20 per "Kopi Susu" (stock by
// recipe), "Donat" (stock on the product, 4) and "Susu" (ml, 0). On
// `kDay`: Kopi Susu x3 and Donat x2 paid, a voided Donat, and a Kopi Susu
// sale of the day before; nothing received.
class InventorySeed
{
public:
    static const QDateTime kDay;
    static void seed(LocalDatabase &database);
};
