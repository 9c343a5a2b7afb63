#pragma once

// Held orders for the reload benchmarks, seeded and touched as the till does.
#include "models/transaction.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QString>

// `sale` held as the till keeps it: its order row (stamped `stamp`), one
// journal row per line with the id "<order>_l<n>", and the sale itself,
// unpaid. Every journal row is one "Nasi Goreng Spesial" at 25,000; the
// sale's lines keep their own names and prices.
inline void insertHeldOrder(sql::Database &db, TransactionDao &sales, Transaction sale, const QString &stamp)
{
    (void)db
        .prepare("INSERT INTO orders (id, orderNumber, status, revisionNumber, createdAt, updatedAt) "
                 "VALUES (?, ?, 'held', 1, ?, ?)")
        .bindAll(sale.orderId, sale.orderNumber, stamp, stamp)
        .exec();
    for (qsizetype l = 0; l < sale.items.size(); ++l) {
        const TransactionItem &item = sale.items.at(l);
        (void)db
            .prepare("INSERT INTO order_items (id, orderId, productId, productName, kategori, qty, price, "
                     "revisionNumber, status, batchNumber) "
                     "VALUES (?, ?, ?, 'Nasi Goreng Spesial', 'Makanan', 1, 25000, 1, 'active', ?)")
            .bindAll(QStringLiteral("%1_l%2").arg(sale.orderId).arg(l), sale.orderId, item.productId, item.batchNumber)
            .exec();
    }
    sale.status = QString(TransactionStatuses::Unpaid);
    (void)sales.insert(sale);
}

// What the push cycle writes on marking `saleId` uploaded (marked back as
// pending on the next call), so the file has changed since the last read.
inline void toggleUploadMark(sql::Database &db, const QString &saleId)
{
    (void)db
        .prepare("UPDATE transactions SET sync_status = CASE sync_status WHEN 'synced' THEN 'pending' "
                 "ELSE 'synced' END WHERE id = ?")
        .bindAll(saleId)
        .exec();
}
