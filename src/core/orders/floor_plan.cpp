/*
 * Answers the table screen's questions from the lists passed in, and holds the state of the split
 * dialog. The FloorPlan functions keep nothing between calls: zoneLabel is the shared key by which
 * zones are listed and filtered, and the order look-ups return copies. SplitChoice does keep
 * state, a copy of the order's lines and a chosen quantity per line id. Its toggle and step
 * methods change the quantities, and splitList and willEmptySource read them against the lines.
 */
#include "orders/floor_plan.h"

#include <algorithm>
#include <cmath>

QString FloorPlan::zoneLabel(const RestaurantTable &table)
{
    return table.zone.isEmpty() ? QStringLiteral("Tanpa Zona").toUpper() : table.zone.toUpper();
}

QStringList FloorPlan::zoneLabels(const QList<RestaurantTable> &tables)
{
    QStringList labels;
    for (const RestaurantTable &table : tables) {
        const QString label = zoneLabel(table);
        if (!labels.contains(label))
            labels.append(label);
    }
    std::sort(labels.begin(), labels.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return labels;
}

bool FloorPlan::isVisible(const RestaurantTable &table, const QString &selectedZone, const QString &search)
{
    // selectedZone must be kAllZones or a label as zoneLabel writes it; a raw "Teras" matches
    // nothing, since the label is "TERAS". kAllZones has lower-case letters, so a zone named
    // "Semua", labelled "SEMUA", is not taken for it.
    if (selectedZone != kAllZones && zoneLabel(table) != selectedZone)
        return false;
    // An empty search is contained in every name, so it filters nothing out.
    return table.name.toLower().contains(search.toLower());
}

QList<RestaurantTable> FloorPlan::visibleTables(
    const QList<RestaurantTable> &tables, const QString &selectedZone, const QString &search)
{
    QList<RestaurantTable> visible;
    for (const RestaurantTable &table : tables) {
        if (isVisible(table, selectedZone, search))
            visible.append(table);
    }
    return visible;
}

std::optional<Order> FloorPlan::cardOrder(const RestaurantTable &table, const QList<Order> &held)
{
    for (const Order &order : held) {
        // Either link is enough, and the first match in list order wins: an earlier order found by
        // the active order id comes before a later one found by table id.
        if (order.tableId == table.id || (table.activeOrderId && order.id == *table.activeOrderId))
            return order;
    }
    return std::nullopt;
}

std::optional<Order> FloorPlan::heldOrderOnTable(const QString &tableId, const QList<Order> &held)
{
    for (const Order &order : held) {
        if (order.tableId == tableId)
            return order;
    }
    return std::nullopt;
}

bool FloorPlan::offersJoin(const RestaurantTable &table, const QList<Order> &held)
{
    return table.isOccupied() && !heldOrderOnTable(table.id, held);
}

QString FloorPlan::occupiedTimeText(const std::optional<std::chrono::milliseconds> &duration)
{
    if (!duration)
        return {};
    // A negative duration, as when the start lies ahead of the clock, shows as "0j 0m". Seconds
    // are cut off, and hours are not carried into days: 65 minutes give "1j 5m" and 1,500 give
    // "25j 0m".
    const qint64 minutes = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::minutes>(*duration).count());
    return QString::number(minutes / 60) + QStringLiteral("j ") + QString::number(minutes % 60) + QLatin1Char('m');
}

QString FloorPlan::statusLabel(const QString &status)
{
    if (status == QLatin1String("available"))
        return QStringLiteral("KOSONG");
    if (status == QLatin1String("occupied"))
        return QStringLiteral("TERISI");
    // Every status other than the two above ends up here, unknown ones included.
    return QStringLiteral("RESERVASI");
}

QList<RestaurantTable> FloorPlan::withStatus(const QList<RestaurantTable> &tables, const QString &status)
{
    QList<RestaurantTable> out;
    for (const RestaurantTable &table : tables) {
        if (table.status == status)
            out.append(table);
    }
    return out;
}

QList<RestaurantTable> FloorPlan::mergeTargets(const QList<RestaurantTable> &tables, const QString &sourceTableId)
{
    QList<RestaurantTable> out;
    for (const RestaurantTable &table : tables) {
        if (table.isOccupied() && table.id != sourceTableId)
            out.append(table);
    }
    return out;
}

// --- split choice -------------------------------------------------------------

SplitChoice::SplitChoice(const QList<OrderItem> &lines) : m_lines(lines)
{
    for (const OrderItem &line : lines)
        m_chosen.insert(line.id, 0);
}

void SplitChoice::toggle(const QString &lineId)
{
    // Any chosen quantity, not only 1, drops to 0. An id that matches no line is stored too, but
    // splitList walks the lines and so never returns it.
    m_chosen[lineId] = chosen(lineId) > 0 ? 0 : 1;
}

void SplitChoice::increase(const QString &lineId)
{
    for (const OrderItem &line : std::as_const(m_lines)) {
        // The limit is tested before the step, so a line of 1.5 goes from 0 to 1 to 2 and may end
        // above its own quantity. That is why willEmptySource compares with ">=" and not with
        // equality.
        if (line.id == lineId && chosen(lineId) < line.quantity)
            m_chosen[lineId] = chosen(lineId) + 1;
    }
}

void SplitChoice::decrease(const QString &lineId)
{
    const double now = chosen(lineId);
    m_chosen[lineId] = now > 1 ? now - 1 : 0;
}

QList<QPair<QString, double>> SplitChoice::splitList() const
{
    QList<QPair<QString, double>> list;
    for (const OrderItem &line : m_lines) {
        if (chosen(line.id) > 0)
            list.append({ line.id, chosen(line.id) });
    }
    return list;
}

bool SplitChoice::willEmptySource() const
{
    // A choice without any lines also gives true here.
    return std::all_of(
        m_lines.begin(), m_lines.end(), [this](const OrderItem &line) { return chosen(line.id) >= line.quantity; });
}

QString SplitChoice::quantityText(double quantity)
{
    // Whole numbers go through an integer, so large ones are not written with an exponent. Others
    // are cut to ten significant digits, which hides binary rounding: 0.1 + 0.2 shows as "0.3".
    if (quantity == std::floor(quantity))
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', 10);
}
