#pragma once

#include "models/order.h"
#include "models/restaurant_table.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the table screen shows of the order engine's tables and held orders,
// worked out afresh on every redraw: zone chips, the filtered grid, which
// order a card names and which tables each dialog offers.
class FloorPlan
{
public:
    static inline const QString kAllZones = QStringLiteral("Semua");

    // The zone upper-cased; "TANPA ZONA" for a table without one, so zones
    // differing only in case share a chip.
    static QString zoneLabel(const RestaurantTable &table);
    // Distinct labels, plain text order.
    static QStringList zoneLabels(const QList<RestaurantTable> &tables);
    // The zone filter and a name search that ignores case and is not trimmed.
    static bool isVisible(const RestaurantTable &table, const QString &selectedZone, const QString &search);
    static QList<RestaurantTable> visibleTables(
        const QList<RestaurantTable> &tables, const QString &selectedZone, const QString &search);

    // The held order a card shows: on the table, or the table's active order.
    static std::optional<Order> cardOrder(const RestaurantTable &table, const QList<Order> &held);
    // The first held order on the table by table id alone.
    static std::optional<Order> heldOrderOnTable(const QString &tableId, const QList<Order> &held);
    // An occupied table whose order this till does not hold can be joined.
    static bool offersJoin(const RestaurantTable &table, const QList<Order> &held);

    // "1j 5m"; empty without an occupied-since time.
    static QString occupiedTimeText(const std::optional<std::chrono::milliseconds> &duration);
    // "KOSONG", "TERISI" or "RESERVASI".
    static QString statusLabel(const QString &status);

    static QList<RestaurantTable> withStatus(const QList<RestaurantTable> &tables, const QString &status);
    // Occupied tables other than the source.
    static QList<RestaurantTable> mergeTargets(const QList<RestaurantTable> &tables, const QString &sourceTableId);
};

// The quantities chosen in the split dialog, line by line.
class SplitChoice
{
public:
    explicit SplitChoice(const QList<OrderItem> &lines);

    double chosen(const QString &lineId) const { return m_chosen.value(lineId, 0); }
    // Unchosen to 1, chosen to 0.
    void toggle(const QString &lineId);
    // Up by one while below the line's quantity.
    void increase(const QString &lineId);
    // Down by one above 1, else unchosen.
    void decrease(const QString &lineId);
    // (line id, quantity) for every chosen line, in line order.
    QList<QPair<QString, double>> splitList() const;
    bool isEmpty() const { return splitList().isEmpty(); }
    // Every line chosen at least in full.
    bool willEmptySource() const;
    // "x2" for whole numbers, "x1.5" otherwise (without the "x" when bare).
    static QString quantityText(double quantity);

private:
    QList<OrderItem> m_lines;
    QHash<QString, double> m_chosen;
};
