#pragma once

#include "utils/result.h"

#include <QCoroTask>
#include <QString>

class QObject;

#include <functional>

class LocalDatabase;

namespace sql {
class Database;
}

// Writes a long list of records (a page of pulled history) without holding
// the screen: a slice of them per turn of the event loop. Each slice is one
// transaction and each record a savepoint in it, so a bad record is skipped
// alone; a till killed mid-way keeps the slices already committed and loses
// only the one in hand, whole. The callers' writes find what an earlier run
// stored, so running the list again writes nothing twice.
class SlicedWriter
{
public:
    // Writes record `index` and answers what it adds to the count. An error
    // (or a thrown std::exception) rolls that record back alone and is
    // handed to `skipped`.
    using Write = std::function<Result<int>(sql::Database &db, qsizetype index)>;
    using Skipped = std::function<void(qsizetype index, const QString &error)>;

    SlicedWriter() = delete;

    // Records 0 .. count - 1 in order, at most 50 a slice and a slice ending
    // once it has taken 5 ms (it always takes one record); the summed count,
    // or the error that stopped a slice from beginning or committing (the
    // slices before it stay). `owner` is what the writing is done for: once
    // it is destroyed no further slice runs and the task never ends.
    static QCoro::Task<Result<int>> write(
        QObject &owner, LocalDatabase &database, qsizetype count, Write write, Skipped skipped);
};
