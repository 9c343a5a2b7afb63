/*
 * Turns one stored sale row into a Transaction and a list of counted goods, reusing the same
 * members from row to row. read() refills the sale, resets the line results and hands the items to
 * readLines(), which tries the byte reader and passes text it refuses to readLinesGenerally().
 * Goods hold views rather than copies: into m_names on the general path, into what the byte reader
 * gave on the other. The next read() therefore overwrites both the returned sale and the goods.
 */
#include "services/shifts/dashboard_sale_reader.h"

#include "models/transaction_json.h"
#include "store/sales/sale_takings.h"
#include "utils/json_util.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::string_view kDashboardUnknownName("Unknown");

std::string_view dashboardRemainderPrefix()
{
    return std::string_view(SaleTakings::kRemainderPrefix.data(), size_t(SaleTakings::kRemainderPrefix.size()));
}

} // namespace

DashboardSaleReader::DashboardSaleReader(Readers readers)
    : m_readers(readers), m_sale(QString(), QString(), QString(), QString(), QString(), {}, 0, 0, 0, {})
{ }

int DashboardSaleReader::wholeUnits(double quantity)
{
    // Tested first because std::clamp lets NaN through, and converting NaN to int is undefined.
    if (!std::isfinite(quantity))
        return 0;
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double whole = std::trunc(quantity);
    constexpr double kMax = std::numeric_limits<int>::max();
    // Clamped while still a double, since casting an out-of-range double to int is undefined: 3e9
    // becomes 2147483647. The lower bound is -2147483647, one above the smallest int.
    return int(std::clamp(whole, -kMax, kMax));
}

const Transaction &DashboardSaleReader::read(const SalesFiguresStore::DayRow &row)
{
    m_sale.grandTotal = row.grandTotal.value_or(0);
    m_sale.status = row.status;
    m_sale.refundedAmount = row.refundedAmount;
    m_sale.refundedCash = row.refundedCash;
    m_sale.refundedItems = row.refundedItems;
    m_sale.billRest = row.billRest;
    // Cleared before the test, so a row without payments does not keep those of the row before.
    m_sale.payments.clear();
    if (row.payments) {
        const std::string_view bytes(row.payments->constData(), size_t(row.payments->size()));
        std::optional<QList<Payment>> scanned;
        if (m_readers == Readers::Bytes)
            scanned = SaleJsonScanner::payments(bytes, &m_memo);
        // Empty either because the general reader was asked for or because the scanner refused the
        // text; both cases decode from the original bytes.
        m_sale.payments = scanned
            ? std::move(*scanned)
            : TransactionJson::decodePayments(QString::fromUtf8(*row.payments), QStringLiteral("dashboard"));
    }
    // Reset even when the row has no items, or the previous row's goods would be reported for this
    // one.
    m_billRemainder = false;
    m_goods.clear();
    m_names.clear();
    if (row.items)
        readLines(*row.items);
    return m_sale;
}

void DashboardSaleReader::readLines(const QByteArray &items)
{
    if (m_readers == Readers::General
        || !DeviceSaleLines::read(std::string_view(items.constData(), size_t(items.size())), m_lines)) {
        readLinesGenerally(QString::fromUtf8(items));
        return;
    }
    const std::string_view remainder = dashboardRemainderPrefix();
    m_billRemainder = std::any_of(m_lines.cbegin(), m_lines.cend(),
        [remainder](const DeviceSaleLines::Line &line) { return line.keptId.starts_with(remainder); });
    for (const DeviceSaleLines::Line &line : m_lines) {
        // The rest of a bill paid in parts is money, not a product.
        if (line.productId.starts_with(remainder))
            continue;
        m_goods.push_back(
            { line.named ? line.productName : kDashboardUnknownName, wholeUnits(line.quantity), line.price });
    }
}

void DashboardSaleReader::readLinesGenerally(const QString &items)
{
    const QList<TransactionItem> lines = TransactionJson::decodeItems(items, QStringLiteral("dashboard"));
    // Comes from the decoded list, not the parse below, so the flag holds even when the count of
    // goods ends early.
    m_billRemainder = std::any_of(lines.cbegin(), lines.cend(), SaleTakings::isRemainderLine);

    // Leniently, as the dashboard always counted: a line the general reader
    // takes whole may still end the count here, and the lines before it stay.
    const Result<OrderedJson> parsed = JsonUtil::parse(items.toUtf8());
    if (!parsed || !parsed->is_array())
        return;
    // Gathered without names first: m_names may reallocate as it grows, which can leave views of
    // its strings dangling.
    std::vector<Good> goods;
    for (const OrderedJson &item : *parsed) {
        // Ends the count instead of skipping the element: of [A, 5, B] just A is counted.
        if (!item.is_object())
            break;
        const auto idAt = item.find("productId");
        if (idAt != item.end() && idAt->is_string()
            && idAt->get_ref<const std::string &>().starts_with(dashboardRemainderPrefix()))
            continue;
        std::string name(kDashboardUnknownName);
        Good good;
        // A line whose quantity is missing or null counts as one unit; a missing or null price
        // stays at 0.
        good.units = 1;
        const auto nameAt = item.find("productName");
        if (nameAt != item.end() && !nameAt->is_null()) {
            if (!nameAt->is_string())
                break;
            name = nameAt->get<std::string>();
        }
        const auto qtyAt = item.find("quantity");
        if (qtyAt != item.end() && !qtyAt->is_null()) {
            if (!qtyAt->is_number())
                break;
            good.units = wholeUnits(qtyAt->get<double>());
        }
        const auto priceAt = item.find("price");
        if (priceAt != item.end() && !priceAt->is_null()) {
            if (!priceAt->is_number())
                break;
            good.price = priceAt->get<double>();
        }
        // Reached once all fields have passed, so m_names and goods grow together and share an
        // index.
        m_names.push_back(std::move(name));
        goods.push_back(good);
    }
    // Every name is in place now, so the views stay valid.
    for (size_t i = 0; i < goods.size(); ++i) {
        goods[i].name = m_names[i];
        m_goods.push_back(goods[i]);
    }
}
