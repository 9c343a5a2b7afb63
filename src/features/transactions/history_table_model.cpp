/*
 * Turns orders into a flat list of lines and answers a Qt view from it. layOut() writes the lines,
 * and each holds its kind plus indexes into m_orders and m_sales, so those lists and m_lines have
 * to be replaced together. New data passes through update(), which compares new and current lines
 * before it swaps anything, then either signals moved sale indexes or resets the model. data()
 * picks the line of a row and leaves the wording to text(), which visitWidthTexts() also uses for
 * measuring.
 */
#include "features/transactions/history_table_model.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QFont>

namespace {

// The first payment names the row's method.
bool samePaymentLabel(const Transaction &a, const Transaction &b)
{
    // Two sales without payments count as alike; one with and one without do not. Returning here
    // also keeps first() below from running on an empty list.
    if (a.payments.isEmpty() || b.payments.isEmpty())
        return a.payments.isEmpty() == b.payments.isEmpty();
    return a.payments.first().method == b.payments.first().method
        && a.payments.first().methodLabel == b.payments.first().methodLabel;
}

// What a row shows of its sale.
bool looksAlike(const Transaction &a, const Transaction &b)
{
    // Amounts are compared exactly, and the items by their number alone. A column that shows
    // another field of the sale needs that field here too, or update() would keep a row whose text
    // has changed.
    return a.grandTotal == b.grandTotal && a.orderNumber == b.orderNumber && a.orderId == b.orderId
        && a.createdAt == b.createdAt && a.status == b.status && a.orderType == b.orderType
        && a.customerName == b.customerName && a.cashierName == b.cashierName && a.tableName == b.tableName
        && a.items.size() == b.items.size() && samePaymentLabel(a, b);
}

} // namespace

HistoryTableModel::HistoryTableModel(const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders,
    const QSet<QString> &expanded, QObject *parent)
    : QAbstractTableModel(parent), m_sales(sales), m_orders(std::move(orders)), m_expanded(expanded)
{
    m_lines = layOut(m_orders, m_expanded);
}

bool HistoryTableModel::show(
    const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders, const QSet<QString> &expanded)
{
    return update(sales, std::move(orders), expanded);
}

bool HistoryTableModel::setExpanded(const QSet<QString> &expanded)
{
    return update(m_sales, m_orders, expanded);
}

bool HistoryTableModel::update(
    const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders, const QSet<QString> &expanded)
{
    QList<Line> lines = layOut(orders, expanded);
    bool same = lines.size() == m_lines.size();
    for (qsizetype i = 0; same && i < lines.size(); ++i)
        same = readsAs(lines.at(i), sales, orders, expanded, m_lines.at(i));
    if (same) {
        m_sales = sales;
        m_orders = std::move(orders);
        m_expanded = expanded;
        m_lines = std::move(lines);
        // The texts stand, but a sale may have moved, say from index 3 to 5, so views that use
        // SaleRole must fetch it again. An empty model has no corner cells to name.
        if (!m_lines.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_lines.size()) - 1, ColumnCount - 1), { SaleRole });
        return false;
    }
    // Rows are not inserted or removed one by one: unfolding a split order resets the model too,
    // so views drop their selection and current index.
    beginResetModel();
    m_sales = sales;
    m_orders = std::move(orders);
    m_expanded = expanded;
    m_lines = std::move(lines);
    endResetModel();
    return true;
}

// Each order needs at least one part, as first() is called on them. For a single order with parts
// {4} and an expanded split one with parts {5, 7}, the lines are Single(0, 4), Split(1, 5),
// Part(1, 5) and Part(1, 7); folded, the last two are left out. Sale 5 thus stands in two lines,
// once for the whole order and once for itself.
QList<HistoryTableModel::Line> HistoryTableModel::layOut(
    const QList<HistoryList::OrderRow> &orders, const QSet<QString> &expanded)
{
    QList<Line> lines;
    lines.reserve(orders.size());
    for (int o = 0; o < orders.size(); ++o) {
        const HistoryList::OrderRow &order = orders.at(o);
        if (!order.isSplit()) {
            lines.append({ Kind::Single, o, order.parts.first() });
            continue;
        }
        lines.append({ Kind::Split, o, order.parts.first() });
        if (expanded.contains(order.orderId)) {
            for (int part : order.parts)
                lines.append({ Kind::Part, o, part });
        }
    }
    return lines;
}

bool HistoryTableModel::readsAs(const Line &line, const QList<Transaction> &sales,
    const QList<HistoryList::OrderRow> &orders, const QSet<QString> &expanded, const Line &mine) const
{
    if (line.kind != mine.kind || !looksAlike(sales.at(line.sale), m_sales.at(mine.sale)))
        return false;
    if (line.kind != Kind::Split)
        return true;
    // A split row also shows a sum and a count over its parts, which the first part cannot vouch
    // for. If the second part goes from 20000 to 25000, looksAlike() still holds but the totals
    // differ, so the row counts as changed.
    const HistoryList::OrderRow &order = orders.at(line.order);
    const HistoryList::OrderRow &shown = m_orders.at(mine.order);
    return order.parts.size() == shown.parts.size()
        && HistoryList::splitTotal(sales, order) == HistoryList::splitTotal(m_sales, shown)
        && expanded.contains(order.orderId) == m_expanded.contains(shown.orderId);
}

void HistoryTableModel::visitWidthTexts(int column, const std::function<void(const QString &)> &visit) const
{
    switch (column) {
    // Visits at most three texts. seen is indexed by Kind, so a fourth kind would need a larger
    // array. A line without a valid time does not use up its kind's turn.
    case Time: {
        // Always hours and minutes: one row of each kind says it all.
        bool seen[3] = {};
        for (const Line &line : m_lines) {
            bool &kind = seen[int(line.kind)];
            if (!kind && m_sales.at(line.sale).createdAt.isValid()) {
                kind = true;
                visit(text(line, column));
            }
        }
        return;
    }
    case Total: {
        // The most digits are the highest amount's, or the lowest's with its sign.
        const Line *least = nullptr;
        const Line *most = nullptr;
        double low = 0;
        double high = 0;
        // The null pointers make the first line both least and most, so low and high are not
        // compared before they hold an amount. For -50000, 2000 and 125000 the first and last are
        // visited; a single line is visited twice.
        for (const Line &line : m_lines) {
            const double amount = total(line);
            if (!least || amount < low) {
                least = &line;
                low = amount;
            }
            if (!most || amount > high) {
                most = &line;
                high = amount;
            }
        }
        if (least) {
            visit(text(*least, column));
            visit(text(*most, column));
        }
        return;
    }
    case Actions:
        return;
    default:
        for (const Line &line : m_lines)
            visit(text(line, column));
        return;
    }
}

double HistoryTableModel::total(const Line &line) const
{
    // For a split row line.sale is just the first part, so its grandTotal would leave out the
    // others.
    return line.kind == Kind::Split ? HistoryList::splitTotal(m_sales, m_orders.at(line.order))
                                    : m_sales.at(line.sale).grandTotal;
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString HistoryTableModel::text(const Line &line, int column) const
{
    // A split row takes its time, type, customer and cashier from its first part.
    const Transaction &sale = m_sales.at(line.sale);
    const bool split = line.kind == Kind::Split;
    switch (column) {
    case Time:
        return (line.kind == Kind::Part ? QStringLiteral("↳ ") : QString())
            + DateFormatter::formatOutletTime(sale.createdAt);
    case Number:
        return split ? HistoryList::splitOrderNumber(sale.orderNumber) : sale.orderNumber;
    case Type:
        return HistoryList::orderTypeText(sale.orderType);
    case Customer:
        return sale.customerName.value_or(QStringLiteral("-"));
    case Items:
        return split ? HistoryList::splitCountText(int(m_orders.at(line.order).parts.size()))
                     : HistoryList::itemInfo(sale);
    case Cashier:
        return HistoryList::cashierText(sale.cashierName);
    case Payment:
        return split ? QStringLiteral("Multi") : HistoryList::paymentLabel(sale);
    case Total:
        return CurrencyFormatter::format(total(line));
    case Status:
        // Tested before the sale's status, so a split row reads Split even when its first part is
        // voided.
        if (split)
            return QStringLiteral("Split");
        return sale.status == QLatin1String("voided") ? QStringLiteral("VOID") : QStringLiteral("Selesai");
    default:
        return {};
    }
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Line &line = m_lines.at(index.row());
    const Transaction &sale = m_sales.at(line.sale);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(line, column);
    case KindRole:
        return int(line.kind);
    case SaleRole:
        return line.sale;
    case OrderIdRole:
        return sale.orderId;
    case SaleStatusRole:
        return sale.status;
    case ExpandedRole:
        return m_expanded.contains(sale.orderId);
    case Qt::FontRole:
        if (column == Number || column == Total) {
            QFont font;
            font.setWeight(line.kind == Kind::Part ? QFont::Medium : QFont::DemiBold);
            if (line.kind == Kind::Split)
                font.setBold(true);
            return font;
        }
        if (column == Items && line.kind == Kind::Split) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (line.kind == Kind::Split && (column == Number || column == Total))
            return QivTheme::primary();
        return {};
    case Qt::BackgroundRole:
        if (line.kind == Kind::Split)
            return QivTheme::primaryTint();
        if (line.kind == Kind::Part)
            return QivTheme::subtleFill();
        return {};
    default:
        return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // In the order of Column, so section 2 is Type and reads Tipe Order. The titles go through
    // fromLatin1(), so characters outside Latin-1 would come out wrong.
    static const char *const kTitles[ColumnCount] = { "Waktu", "No. Order", "Tipe Order", "Pelanggan", "Info Item",
        "Kasir", "Pembayaran", "Total", "Status", "Aksi" };
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(kTitles[section]);
}
