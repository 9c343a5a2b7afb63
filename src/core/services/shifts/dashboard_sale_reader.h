#pragma once

#include "models/sale_json_scanner.h"
#include "models/transaction.h"
#include "services/reports/device_sale_lines.h"
#include "store/sales/sales_figures_store.h"

#include <string>
#include <string_view>
#include <vector>

// One paid row of the dashboard as the takings rules read it (SaleTakings),
// each of its lists read once. A busy week is thousands of sales: the lists
// in the plain form the till writes are read straight from their bytes
// (SaleJsonScanner for the payments, DeviceSaleLines for the lines), any
// other text by the general reader, which alone decides what it means. The
// figures are the same either way. Not copyable: it keeps the texts that
// repeat from sale to sale.
class DashboardSaleReader
{
public:
    enum class Readers {
        // The byte readers first, as the till reads.
        Bytes,
        // The general reader alone: the reference the byte readers agree with.
        General,
    };

    // A line as the dashboard counts it.
    struct Good
    {
        // UTF-8; "Unknown" for a line without a name.
        std::string_view name;
        // Whole units, held to the int range.
        int units = 0;
        double price = 0;
    };

    explicit DashboardSaleReader(Readers readers = Readers::Bytes);
    DashboardSaleReader(const DashboardSaleReader &) = delete;
    DashboardSaleReader &operator=(const DashboardSaleReader &) = delete;

    // The row's sale: its total, status, payments and what its refunds gave
    // back, but no lines, since what it kept does not depend on them. Valid
    // until the next read.
    const Transaction &read(const SalesFiguresStore::DayRow &row);
    // The lines of the row last read: whether it carries the rest of a bill,
    // and its goods, valid until the next read and while that row is.
    bool billRemainder() const { return m_billRemainder; }
    const std::vector<Good> &goods() const { return m_goods; }

    // A quantity as a whole number of units; out-of-range values are held at
    // the int bounds rather than overflowing.
    static int wholeUnits(double quantity);

private:
    void readLines(const QByteArray &items);
    void readLinesGenerally(const QString &items);

    Readers m_readers;
    SaleJsonScanner::TextMemo m_memo;
    Transaction m_sale;
    std::vector<DeviceSaleLines::Line> m_lines;
    bool m_billRemainder = false;
    std::vector<Good> m_goods;
    // The names the general reader gave, which the goods point into.
    std::vector<std::string> m_names;
};
