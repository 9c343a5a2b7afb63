#pragma once

#include "orders/order_book.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class TableStateStore;

// The floor tables of the open outlet as the order engine shows them: the
// stored layout merged with the stored states, sorted by name.
class FloorTables
{
public:
    FloorTables(OrderBook &book, TableStateStore &tableStates);

    // The most recently started load wins.
    QCoro::Task<void> load();
    int availableCount() const;
    int occupiedCount() const;
    int reservedCount() const;
    // The note alone when text is blank, else text + " " + note.
    static QString appendNote(const std::optional<QString> &text, const QString &note);
    // Digit runs compare as numbers, other runs case-insensitively.
    static int compareTableNames(const QString &a, const QString &b);

private:
    OrderBook &m_book;
    TableStateStore &m_tableStates;
    quint64 m_loadGeneration = 0;
};
