/*
 * Sums the unrounded figures and rounds once, so separate rounding errors cannot add up.
 */
#include "models/drawer_cash.h"

#include <cmath>

namespace DrawerCash {

double expected(double openingCash, double cashSales, double cashIn, double cashOut)
{
    return std::round(openingCash + cashSales + cashIn - cashOut);
}

} // namespace DrawerCash
