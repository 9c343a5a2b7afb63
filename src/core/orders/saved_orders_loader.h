#pragma once

#include "models/order.h"
#include "models/restaurant_table.h"
#include "models/transaction.h"
#include "store/catalogue/catalogue_store.h"
#include "store/sales/active_order_store.h"
#include "store/sales/order_journal_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "utils/result.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <utility>

class LocalDatabase;
class OrderProvider;

// The held orders of the saved-orders list: the unpaid sales of a date range
// (this till's and those the live-order mirror brought from other tills),
// rebuilt as orders with the journal's line ids, the catalogue's prices for
// lines stored without one, and the locks of the live-order mirror. It only
// reads. One instance keeps what its last read built: a reload after a sync
// event reads nothing while the file is unchanged, and otherwise decodes and
// rebuilds only the rows whose sale, journal, locks, table or catalogue price
// changed.
class SavedOrdersLoader
{
public:
    static constexpr int kLimit = 500;

    // The order engine's current tax and service values, which every
    // rebuilt order takes, and its tables, by which a row stored without
    // table id finds its table.
    struct Defaults
    {
        std::function<bool(const QString &orderType)> taxAppliesTo;
        bool serviceChargeEnabled = false;
        double taxRate = 0;
        double serviceChargeRate = 0;
        QString taxMode;
        QString taxName;
        QList<RestaurantTable> tables;

        static Defaults of(const OrderProvider &engine);
    };

    // Whole local days, both inclusive; none: every unpaid sale.
    struct Range
    {
        QDate from;
        QDate to;
        bool operator==(const Range &) const = default;
    };

    struct Snapshot
    {
        QList<Order> orders; // newest first
        QHash<QString, double> storedTotals; // by order id
        QHash<QString, int> storedLineCounts; // every stored line, zero quantities too
    };

    explicit SavedOrdersLoader(LocalDatabase &database);

    Result<Snapshot> load(const std::optional<Range> &range, const Defaults &defaults);

private:
    // The catalogue prices an order's lines asked for (-1 for a product the
    // catalogue lacks); most orders ask for none or a few.
    using PricesUsed = QList<std::pair<QString, double>>;

    // One order as the last read built it, with what it was built from.
    struct Built
    {
        Transaction row; // without its lines
        std::optional<QByteArray> lines; // as stored
        int lineCount = 0; // every stored line, zero quantities too
        // Points into m_journalLines, the journal of the read that built it.
        std::span<const OrderJournalStore::Line> journal;
        ActiveOrderStore::Locks locks;
        std::optional<QString> tableFoundByName;
        PricesUsed catalogueUsed;
        Order order;
    };

    static void applyDefaults(Order &order, const Defaults &defaults);

    // What the last load read, to answer again while the file is unchanged.
    struct LastLoad
    {
        std::optional<sql::Database::ChangeMark> file;
        std::optional<Range> range;
        QList<std::pair<QString, QString>> tables; // id and name
        Snapshot snapshot;
    };
    static QList<std::pair<QString, QString>> tableNames(const Defaults &defaults);

    LocalDatabase &m_database;
    std::optional<LastLoad> m_last;
    TransactionDao m_sales;
    TransactionDao::ReadCache m_cache;
    QHash<QString, Built> m_built;
    QList<OrderJournalStore::Line> m_journalLines;
    CatalogueStore m_catalogue;
    OrderJournalStore m_journal;
};
