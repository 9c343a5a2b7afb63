/*
 * Holds one prepared SQLite statement from binding to the reading of its rows, and on destruction
 * hands it back to the Database cache or finalizes it. Values are bound first, step() then moves
 * to a row, and the column readers work on that row only. The first bind error is kept in m_error
 * and makes step() refuse to run, so calls can be chained and checked once at the end. exec(),
 * firstText() and fetchAllMaps() are loops or single calls over step() that turn its outcome into
 * a Result.
 */
#include "store/sql/statement.h"

#include "store/sql/database.h"
#include "utils/log.h"

#include <sqlite3.h>

namespace sql {

Statement::Statement(Database *db, sqlite3_stmt *stmt, bool cached) : m_db(db), m_stmt(stmt), m_cached(cached)
{ }

// Without an sqlite3_stmt the bind calls do nothing and step() returns Error, leaving this text as
// the reason. That is how a failed Database::prepare() reaches the caller.
Statement Statement::invalid(QString error)
{
    Statement s;
    s.m_error = std::move(error);
    return s;
}

Statement::~Statement()
{
    release();
}

// The source is left with a null m_stmt, so its destructor releases nothing and the statement goes
// back to the cache exactly once.
Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_cached(other.m_cached),
      m_started(other.m_started),
      m_rowColumns(other.m_rowColumns),
      m_error(std::move(other.m_error))
{ }

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far must go back first; overwriting the pointer would leave its
        // cache entry marked in use, or leak an uncached one.
        release();
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_cached = other.m_cached;
        m_started = other.m_started;
        m_rowColumns = other.m_rowColumns;
        m_error = std::move(other.m_error);
    }
    return *this;
}

void Statement::release()
{
    if (!m_stmt)
        return;
    // A cached statement is handed out again as it is. The reset ends its run, but SQLite keeps
    // bound values across a reset, so they are cleared separately or the next user would inherit
    // them.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_cached && m_db)
        m_db->releaseCached(m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void Statement::recordBindError(int rc, int index)
{
    // Only the first failure is kept. Parameters count from 1: binding index 3 in a statement with
    // two parameters records a range error here, and step() later reports it without running the
    // SQL.
    if (rc != SQLITE_OK && m_error.isEmpty())
        m_error
            = QStringLiteral("Gagal mengikat parameter %1: %2").arg(index).arg(QString::fromUtf8(sqlite3_errstr(rc)));
}

Statement &Statement::bindNull(int index)
{
    if (m_stmt)
        recordBindError(sqlite3_bind_null(m_stmt, index), index);
    return *this;
}

Statement &Statement::bind(int index, bool value)
{
    return bind(index, value ? 1 : 0);
}

Statement &Statement::bind(int index, int value)
{
    if (m_stmt)
        recordBindError(sqlite3_bind_int(m_stmt, index, value), index);
    return *this;
}

Statement &Statement::bind(int index, int64_t value)
{
    if (m_stmt)
        recordBindError(sqlite3_bind_int64(m_stmt, index, value), index);
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    if (m_stmt)
        recordBindError(sqlite3_bind_double(m_stmt, index, value), index);
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    if (!m_stmt)
        return *this;
    // A null QString becomes SQL NULL, while an empty but non-null one is stored as ''. Conditions
    // such as `IS NULL` depend on this difference.
    if (value.isNull())
        return bindNull(index);
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; `utf8` is gone when this method
    // returns, long before the statement is stepped.
    recordBindError(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT), index);
    return *this;
}

Statement &Statement::bind(int index, const char *utf8)
{
    if (!m_stmt)
        return *this;
    if (!utf8)
        return bindNull(index);
    recordBindError(sqlite3_bind_text(m_stmt, index, utf8, -1, SQLITE_TRANSIENT), index);
    return *this;
}

// A std::string has no null state, so an empty one is bound as '' and never as NULL.
Statement &Statement::bind(int index, const std::string &utf8)
{
    if (m_stmt)
        recordBindError(sqlite3_bind_text(m_stmt, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT), index);
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &blob)
{
    if (!m_stmt)
        return *this;
    if (blob.isNull())
        return bindNull(index);
    recordBindError(sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT), index);
    return *this;
}

Statement &Statement::bind(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bind(index, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return bind(index, static_cast<int64_t>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return bind(index, static_cast<int64_t>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    default:
        return bind(index, value.toString());
    }
}

Step Statement::step()
{
    if (!m_stmt) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Statement tidak valid");
        return Step::Error;
    }
    if (!m_error.isEmpty())
        return Step::Error;
    // The injected fault is counted once per run, not once per row: a query returning 50 rows uses
    // up one number of failStatementAt(). reset() clears m_started, so a rerun counts again.
    if (!m_started) {
        m_started = true;
        if (m_db && m_db->consumeInjectedFault()) {
            m_error = QStringLiteral("injected fault");
            return Step::Error;
        }
    }
    // Cleared before stepping, so that after Done or Error hasColumn() rejects every index and the
    // readers return their empty values instead of touching a row that is gone.
    m_rowColumns = 0;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        // A schema change can prepare the statement anew inside the step, so
        // the count is taken with each row, not once.
        m_rowColumns = sqlite3_column_count(m_stmt);
        return Step::Row;
    }
    if (rc == SQLITE_DONE)
        return Step::Done;
    sqlite3 *db = sqlite3_db_handle(m_stmt);
    m_error = QStringLiteral("%1 (kode %2) [%3]")
                  .arg(QString::fromUtf8(sqlite3_errmsg(db)))
                  .arg(rc)
                  .arg(QString::fromUtf8(sqlite3_sql(m_stmt)).left(200));
    QIV_WARN("DB") << "Statement failed:" << m_error;
    return Step::Error;
}

Result<void> Statement::exec()
{
    for (;;) {
        switch (step()) {
        case Step::Row:
            // Rows are skipped, not treated as an error, so a statement that returns some is still
            // run to its end.
            continue;
        case Step::Done:
            return {};
        case Step::Error:
            return Result<void>::failure(m_error);
        }
    }
}

// Prepares the statement for another run; all parameters must be bound again, since the old values
// are cleared.
void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_started = false;
    m_rowColumns = 0;
    // A statement that never got prepared keeps its error, so step() goes on reporting the
    // original cause after a reset.
    if (m_stmt)
        m_error.clear();
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int column) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

// The comparison is exact, including case, and the first of several equal names wins. The -1 for
// an unknown name may be passed on to readers such as text(), which treat it as NULL. Each call
// scans the names, so look an index up once before looping over rows.
int Statement::columnIndex(QStringView name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (QString::fromUtf8(sqlite3_column_name(m_stmt, i)) == name)
            return i;
    }
    return -1;
}

bool Statement::isNull(int column) const
{
    return !hasColumn(column) || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool Statement::hasColumn(int column) const
{
    // For a row of two columns only 0 and 1 pass; before the first row and after the last,
    // m_rowColumns is 0 and nothing does.
    return m_stmt && column >= 0 && column < m_rowColumns;
}

// SQLite reads NULL as 0 itself: the numbers need no type query first.
int64_t Statement::int64(int column) const
{
    return hasColumn(column) ? sqlite3_column_int64(m_stmt, column) : 0;
}

int Statement::integer(int column) const
{
    return hasColumn(column) ? sqlite3_column_int(m_stmt, column) : 0;
}

double Statement::real(int column) const
{
    return hasColumn(column) ? sqlite3_column_double(m_stmt, column) : 0.0;
}

bool Statement::boolean(int column) const
{
    return int64(column) != 0;
}

QString Statement::text(int column) const
{
    // NULL's text is a null pointer (so is an empty blob's, empty either
    // way): no type query.
    const auto *data
        = hasColumn(column) ? reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)) : nullptr;
    // The text is fetched before its size, because fetching may convert the value to UTF-8 and
    // change the byte count.
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

// Packs the current row into bytes that can be compared: a type byte per column, then the raw
// number, or a length and the content. The length keeps ("ab", "c") apart from ("a", "bc"). With a
// four-byte int, the row (7, "ab") takes 1 + 8 + 1 + 4 + 2 = 16 bytes. Text or a blob in column
// `bytesKeptApart` adds only its type byte, so a change in its content does not show here. Call it
// only while on a row: it does not go through hasColumn().
std::string Statement::rowValues(int bytesKeptApart) const
{
    std::string out;
    if (!m_stmt)
        return out;
    out.reserve(1024);
    const auto appendRaw = [&out](const void *data, size_t size) { out.append(static_cast<const char *>(data), size); };
    const int count = columnCount();
    for (int column = 0; column < count; ++column) {
        // One look-up of the column, then its value read in place: each
        // sqlite3_column_* call looks the column up again. The connection
        // is used by one thread at a time (it is opened without a mutex),
        // which is what reading a column's value this way asks for.
        sqlite3_value *stored = sqlite3_column_value(m_stmt, column);
        const int type = sqlite3_value_type(stored);
        out.push_back(char(type));
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_value_int64(stored);
            appendRaw(&value, sizeof value);
        } else if (type == SQLITE_FLOAT) {
            const double value = sqlite3_value_double(stored);
            appendRaw(&value, sizeof value);
        } else if (type != SQLITE_NULL && column != bytesKeptApart) {
            const void *data = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(stored))
                                                   : sqlite3_value_blob(stored);
            const int size = sqlite3_value_bytes(stored);
            appendRaw(&size, sizeof size);
            appendRaw(data, size_t(size));
        }
    }
    return out;
}

bool Statement::isText(int column) const
{
    return hasColumn(column) && sqlite3_column_type(m_stmt, column) == SQLITE_TEXT;
}

// Numbers and blobs answer Other without being converted, and `text` is written only for Text. The
// view points into SQLite's memory, so it must be used or copied before the next step(), reset()
// or release.
Statement::Stored Statement::storedText(int column, std::string_view &text) const
{
    if (!hasColumn(column))
        return Stored::Null;
    // Read in place, as rowValues() reads every value.
    sqlite3_value *stored = sqlite3_column_value(m_stmt, column);
    switch (sqlite3_value_type(stored)) {
    case SQLITE_NULL:
        return Stored::Null;
    case SQLITE_TEXT: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(stored));
        text = data ? std::string_view(data, size_t(sqlite3_value_bytes(stored))) : std::string_view();
        return Stored::Text;
    }
    default:
        return Stored::Other;
    }
}

// Unlike storedText(), this converts a number to its text and gives an empty view for NULL, so the
// two cannot be told from an empty string or a stored text. The view is just as short-lived.
std::string_view Statement::textView(int column) const
{
    const auto *data
        = hasColumn(column) ? reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)) : nullptr;
    return data ? std::string_view(data, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

std::optional<QString> Statement::optText(int column) const
{
    const auto *data
        = hasColumn(column) ? reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)) : nullptr;
    if (!data) // NULL, or an empty blob without bytes
        return isNull(column) ? std::nullopt : std::optional<QString>(QString());
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

std::optional<int64_t> Statement::optInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

std::optional<double> Statement::optReal(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

QByteArray Statement::blob(int column) const
{
    if (isNull(column))
        return QByteArray();
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    // The QByteArray constructor copies the bytes, so the result stays valid after the statement
    // moves on.
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    if (isNull(column))
        return QVariant();
    // SQLite types each value, not the column, so the same column can yield a number in one row
    // and a QString in the next.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB:
        return blob(column);
    default:
        return text(column);
    }
}

QVariantMap Statement::rowMap() const
{
    QVariantMap row;
    const int count = columnCount();
    for (int i = 0; i < count; ++i)
        row.insert(columnName(i), value(i));
    return row;
}

Result<QList<QVariantMap>> Statement::fetchAllMaps()
{
    QList<QVariantMap> rows;
    for (;;) {
        switch (step()) {
        case Step::Row:
            rows.append(rowMap());
            continue;
        case Step::Done:
            return rows;
        case Step::Error:
            return Error { m_error, 0 };
        }
    }
}

Result<std::optional<QString>> Statement::firstText()
{
    switch (step()) {
    case Step::Row:
        // A row whose first column is NULL gives a filled optional holding a null QString; nullopt
        // means there was no row at all. The statement stays on that row until it is reset or
        // released.
        return std::optional<QString>(text(0));
    case Step::Done:
        return std::optional<QString>();
    case Step::Error:
        break;
    }
    return Error { m_error, 0 };
}

} // namespace sql
