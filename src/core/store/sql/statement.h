#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace sql {

class Database;

enum class Step { Row, Done, Error };

// A prepared statement. Binding is 1-based as in SQLite; columns are 0-based.
// When a cached statement goes out of scope it is reset and handed back.
class Statement
{
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;

    bool isValid() const { return m_stmt != nullptr; }
    const QString &errorText() const { return m_error; }

    Statement &bindNull(int index);
    Statement &bind(int index, std::nullptr_t) { return bindNull(index); }
    Statement &bind(int index, bool value);
    Statement &bind(int index, int value);
    Statement &bind(int index, int64_t value);
    Statement &bind(int index, double value);
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const char *utf8);
    Statement &bind(int index, const std::string &utf8);
    Statement &bind(int index, const QByteArray &blob);
    Statement &bind(int index, const QVariant &value);
    template <typename T> Statement &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }
    Statement &bind(int index, long long value) { return bind(index, static_cast<int64_t>(value)); }

    // Binds the arguments to parameters 1..n in order.
    template <typename... Args> Statement &bindAll(const Args &...args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    [[nodiscard]] Step step();
    // Steps to the end; for statements that return no rows.
    Result<void> exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // -1 when the result has no column of that name; rows read by name
    // tolerate columns that an older file does not have yet.
    int columnIndex(QStringView name) const;
    bool isNull(int column) const;
    int64_t int64(int column) const;
    int integer(int column) const;
    double real(int column) const;
    bool boolean(int column) const;
    QString text(int column) const;
    std::optional<QString> optText(int column) const;
    // Whether the value is stored as text (not NULL, a number or a blob).
    bool isText(int column) const;
    // The value's UTF-8 bytes without a copy, valid until the next step or
    // reset; empty for NULL.
    std::string_view textView(int column) const;
    // How the value is stored, and a text's bytes in `text` (valid as for
    // textView), from one look-up of the value: a row of many columns reads
    // each text, and each NULL, at the cost of one.
    enum class Stored { Null, Text, Other };
    Stored storedText(int column, std::string_view &text) const;
    std::optional<int64_t> optInt64(int column) const;
    std::optional<double> optReal(int column) const;
    QByteArray blob(int column) const;
    QVariant value(int column) const;
    QVariantMap rowMap() const;
    // Every value of the current row with its storage type, as bytes: two
    // rows give equal bytes exactly when all their values are equal. A text
    // or blob in column `bytesKeptApart` gives only its type: a caller that
    // keeps that value's bytes anyway compares them itself, rather than
    // copying them twice.
    std::string rowValues(int bytesKeptApart = -1) const;

    // Steps through every row and collects them as maps (screens read
    // catalogue rows this way).
    Result<QList<QVariantMap>> fetchAllMaps();
    // Steps once: the first row's first column as text, none without a row
    // (a lookup of one id).
    Result<std::optional<QString>> firstText();

private:
    friend class Database;
    Statement(Database *db, sqlite3_stmt *stmt, bool cached);
    static Statement invalid(QString error);
    void recordBindError(int rc, int index);
    void release();
    // Whether the current row has this column.
    bool hasColumn(int column) const;

    Database *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_cached = false;
    bool m_started = false;
    // The columns of the last row stepped to.
    int m_rowColumns = 0;
    QString m_error;
};

} // namespace sql
