#include "features/transactions/history_table_model.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QFont>

HistoryTableModel::HistoryTableModel(const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders,
    const QSet<QString> &expanded, QObject *parent)
    : QAbstractTableModel(parent), m_sales(sales), m_orders(std::move(orders)), m_expanded(expanded)
{
    layOut();
}

void HistoryTableModel::show(
    const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders, const QSet<QString> &expanded)
{
    beginResetModel();
    m_sales = sales;
    m_orders = std::move(orders);
    m_expanded = expanded;
    layOut();
    endResetModel();
}

void HistoryTableModel::setExpanded(const QSet<QString> &expanded)
{
    beginResetModel();
    m_expanded = expanded;
    layOut();
    endResetModel();
}

void HistoryTableModel::layOut()
{
    m_lines.clear();
    for (int o = 0; o < m_orders.size(); ++o) {
        const HistoryList::OrderRow &order = m_orders.at(o);
        if (!order.isSplit()) {
            m_lines.append({ Kind::Single, o, order.parts.first() });
            continue;
        }
        m_lines.append({ Kind::Split, o, order.parts.first() });
        if (m_expanded.contains(order.orderId)) {
            for (int part : order.parts)
                m_lines.append({ Kind::Part, o, part });
        }
    }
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
        return CurrencyFormatter::format(
            split ? HistoryList::splitTotal(m_sales, m_orders.at(line.order)) : sale.grandTotal);
    case Status:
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
    static const char *const kTitles[ColumnCount] = { "Waktu", "No. Order", "Tipe Order", "Pelanggan", "Info Item",
        "Kasir", "Pembayaran", "Total", "Status", "Aksi" };
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(kTitles[section]);
}
