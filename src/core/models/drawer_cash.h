#pragma once

// What a drawer should hold, stated once for every surface that shows it
// (the closing screen and its print, the drawer page and its low-cash
// notice, the device report's "Total Kas Seharusnya", the warning after a
// payment): in whole rupiah, halves away from zero. No drawer holds a
// fraction of a rupiah, and a refund recorded before its cash share was kept
// whole (244,535.7143) must read as the one figure a count is held against:
//   500,000 + 250,000 cash sales + 0 in - 5,464.2857 out -> 744,536.
namespace DrawerCash {

double expected(double openingCash, double cashSales, double cashIn, double cashOut);

} // namespace DrawerCash
