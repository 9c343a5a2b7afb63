#pragma once

#include "store/database/local_database.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QObject;

namespace sql {
class Database;
}

// Writes a long list of records (a page of pulled history) without holding
// the screen: a slice of them per turn of the event loop. Each slice is one
// transaction and each record a savepoint in it, so a bad record is skipped
// alone; a till killed mid-way keeps the slices already committed and loses
// only the one in hand, whole. The callers' writes find what an earlier run
// stored, so running the list again writes nothing twice.
//
// Only for records the cloud can send again: a slice's commit does not wait
// for the disk (see sql::Database::Durability), since a slice lost to a
// power cut is pulled again whole, with its stock change.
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
    // slices before it stay). A store cleared or wiped since `startedOn`
    // takes no further slice (LocalDatabase::kClearedMeanwhile). `owner` is
    // what the writing is done for: once it is destroyed no further slice
    // runs and the task never ends.
    static QCoro::Task<Result<int>> write(QObject &owner, LocalDatabase &database, LocalDatabase::Generation startedOn,
        qsizetype count, Write write, Skipped skipped);
};
