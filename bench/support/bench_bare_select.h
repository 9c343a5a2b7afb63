#pragma once

// The "bare SELECT" baseline: the same rows the project's code reads,
// stepped through with sqlite3 alone, so the code's own cost shows as the
// ratio of the two figures.
#include "store/sql/database.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

// Steps `stmt` to its end, reading every column of every row as text, and
// returns the number of rows. The statement is left for the caller to reset
// or finalize.
inline int readEveryRow(sqlite3_stmt *stmt)
{
    int rows = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    return rows;
}

// Each statement prepared, read to its end and finalized, as a reload that
// prepares its queries afresh does.
inline void readBareSelects(sql::Database &db, std::span<const char *const> texts)
{
    for (const char *text : texts) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db.handle(), text, -1, &stmt, nullptr);
        readEveryRow(stmt);
        sqlite3_finalize(stmt);
    }
}

// Steps `stmt` to its end, reading every column of every row as the type
// its value is stored as (text with its length, a double, an integer), as
// code that reads numbers as numbers does, and returns the number of rows.
inline int readEveryRowKeepingTexts(sqlite3_stmt *stmt, std::initializer_list<const char *> keptTexts);

inline int readEveryRowAsStored(sqlite3_stmt *stmt)
{
    return readEveryRowKeepingTexts(stmt, {});
}

// As readBareSelects, each column read as the type it is stored as.
inline void readBareSelectsAsStored(sql::Database &db, std::span<const char *const> texts)
{
    for (const char *text : texts) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db.handle(), text, -1, &stmt, nullptr);
        readEveryRowAsStored(stmt);
        sqlite3_finalize(stmt);
    }
}

// As readEveryRowAsStored, with the texts of the columns named in
// `keptTexts` made into QStrings, as code that keeps each of those values
// as a string of its own does. Texts such code parses (stored JSON), shares
// from row to row or never keeps stay as their bytes.
inline int readEveryRowKeepingTexts(sqlite3_stmt *stmt, std::initializer_list<const char *> keptTexts)
{
    const int columns = sqlite3_column_count(stmt);
    std::vector<bool> kept(size_t(columns), false);
    for (int c = 0; c < columns; ++c) {
        for (const char *name : keptTexts)
            kept[size_t(c)] = kept[size_t(c)] || std::strcmp(sqlite3_column_name(stmt, c), name) == 0;
    }
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_NULL:
                break;
            default:
                if (kept[size_t(c)]) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                    QString value = QString::fromUtf8(text, sqlite3_column_bytes(stmt, c));
                    benchmark::DoNotOptimize(value);
                } else {
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
                }
            }
        }
        ++rows;
    }
    return rows;
}
