/*
 * Turns sales into rows of the `transactions` table and rows back into sales. Writes share one
 * column list and one binding function, so the SQL text and its numbered parameters stay in step.
 * Reads look up column positions once, then fill a blank sale through readRow(), whether one row
 * is wanted or many. A read of many rows also shares repeated texts and a time reader between its
 * rows, and can serve rows from a cache when their stored bytes are unchanged. Statements are
 * stepped before their columns are looked up, and views into a row are used before the next step.
 */
#include "store/sales/transaction_dao.h"

#include "models/sale_json_scanner.h"
#include "models/transaction_json.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

// Columns every write sets from the sale, bound as ?2 .. ?34 (the id is ?1).
constexpr std::array<const char *, 33> kSaleColumns { "orderId", "orderNumber", "orderType", "tableName", "tableId",
    "customerId", "customerName", "cashierName", "device_id", "items", "payments", "subtotal", "discount", "tax",
    "serviceCharge", "grandTotal", "status", "pointsRedeemed", "pointsEarned", "pointDiscountAmount", "voidReason",
    "voidApprovedBy", "mdrAmount", "mdrFeeAmount", "roundingAmount", "paymentMethodType", "promoId", "promoName",
    "promoType", "discountPercent", "shiftId", "paidAt", "pendingFreeProductPoints" };

// Columns only an insert writes: ?35 .. ?37, then the id again as sync_id.
constexpr int kFirstInsertOnly = 2 + int(kSaleColumns.size());

QByteArray insertSql()
{
    // The id is ?1 because numbered parameters may be used twice: the same bound value also fills
    // sync_id further down.
    QByteArray columns = "id";
    QByteArray values = "?1";
    for (size_t i = 0; i < kSaleColumns.size(); ++i) {
        columns += QByteArray(", ") + kSaleColumns[i];
        // Parameters count from 1 and the id holds the first, hence the offset of 2: index 0
        // (orderId) becomes ?2 and index 32 (pendingFreeProductPoints) becomes ?34.
        values += ", ?" + QByteArray::number(int(i) + 2);
    }
    // These seven names pair by position with the values below: ?35, ?36 and ?37 for the first
    // three, ?1 for sync_id, then the literals 'pending', 0 and 0. A column added to one list
    // needs its value at the same place in the other.
    columns += ", parent_order_id, is_collaborative, createdAt, sync_id, sync_status, synced, retry_count";
    values += ", ?" + QByteArray::number(kFirstInsertOnly) + ", ?" + QByteArray::number(kFirstInsertOnly + 1) + ", ?"
        + QByteArray::number(kFirstInsertOnly + 2) + ", ?1, 'pending', 0, 0";
    return "INSERT INTO transactions (" + columns + ") VALUES (" + values + ")";
}

// Puts a row back in the state of one waiting for upload with no attempts made. update() and
// upsert() share this text, while voidTransaction() spells out the same four assignments itself,
// so a change here has to be made there too.
QByteArray resetSyncSql()
{
    return "sync_status = 'pending', synced = 0, retry_count = 0, last_retry_at = NULL";
}

QByteArray updateSql()
{
    // Each assignment ends in a comma and a space, so the text relies on resetSyncSql() following
    // it without a leading comma. Without that tail the statement would end in a stray comma.
    QByteArray sets;
    for (size_t i = 0; i < kSaleColumns.size(); ++i)
        sets += QByteArray(kSaleColumns[i]) + " = ?" + QByteArray::number(int(i) + 2) + ", ";
    return "UPDATE transactions SET " + sets + resetSyncSql() + " WHERE id = ?1";
}

QByteArray upsertSql()
{
    // `excluded` is SQLite's name for the row the insert tried to write, so the update needs no
    // parameters beyond those of the insert. Columns left out of this list, such as createdAt and
    // parent_order_id, keep what is stored, which is why RETURNING can hand back an older
    // createdAt.
    QByteArray sets;
    for (const char *column : kSaleColumns)
        sets += QByteArray(column) + " = excluded." + column + ", ";
    return insertSql() + " ON CONFLICT(id) DO UPDATE SET " + sets + resetSyncSql() + " RETURNING createdAt";
}

void bindSale(sql::Statement &statement, const Transaction &tx, bool withInsertColumns)
{
    // The argument order is the contract with kSaleColumns: the id first, then one value per
    // column in exactly that order. The compiler can't notice a mismatch, and two swapped amounts
    // would be stored in each other's columns without an error. A new sale column therefore goes
    // into the list and here at the same place.
    statement.bindAll(tx.id, tx.orderId, tx.orderNumber, tx.orderType, tx.tableName, tx.tableId, tx.customerId,
        tx.customerName, tx.cashierName, tx.deviceId, TransactionJson::encodeItems(tx.items),
        TransactionJson::encodePayments(tx.payments), tx.subtotal, tx.discount, tx.tax, tx.serviceCharge, tx.grandTotal,
        tx.status, int64_t(tx.pointsRedeemed), int64_t(tx.pointsEarned), tx.pointDiscountAmount, tx.voidReason,
        tx.voidApprovedBy, tx.mdrAmount, tx.mdrFeeAmount, tx.roundingAmount, tx.paymentMethodType, tx.promoId,
        tx.promoName, tx.promoType, tx.discountPercent, tx.shiftId,
        tx.paidAt ? std::optional<QString>(TransactionJson::isoText(*tx.paidAt, tx.paidAtText)) : std::nullopt,
        int64_t(tx.pendingFreeProductPoints));
    // The update text stops at ?34, so these three parameters exist just in the insert and upsert
    // texts.
    if (withInsertColumns) {
        statement.bind(kFirstInsertOnly, tx.parentOrderId);
        statement.bind(kFirstInsertOnly + 1, tx.isCollaborative ? 1 : 0);
        // upsert() makes the same isoText() call to compare with the createdAt it gets back, so
        // both calls have to produce the same text for one sale.
        statement.bind(kFirstInsertOnly + 2, TransactionJson::isoText(tx.createdAt, tx.createdAtText));
    }
}

// Column positions of one result, looked up once per query rather than once
// per row and field.
struct RowColumns
{
    explicit RowColumns(const sql::Statement &s)
    {
        // A negative position stands for a column the result lacks. The readers below test for it
        // and fall back to a default instead of reading the column.
        const auto at = [&s](const char *name) { return s.columnIndex(QString::fromLatin1(name)); };
        id = at("id");
        orderId = at("orderId");
        orderNumber = at("orderNumber");
        orderType = at("orderType");
        tableName = at("tableName");
        tableId = at("tableId");
        customerId = at("customerId");
        customerName = at("customerName");
        cashierName = at("cashierName");
        pointsRedeemed = at("pointsRedeemed");
        pendingFreeProductPoints = at("pendingFreeProductPoints");
        pointsEarned = at("pointsEarned");
        pointDiscountAmount = at("pointDiscountAmount");
        deviceId = at("device_id");
        subtotal = at("subtotal");
        discount = at("discount");
        tax = at("tax");
        serviceCharge = at("serviceCharge");
        grandTotal = at("grandTotal");
        status = at("status");
        createdAt = at("createdAt");
        voidReason = at("voidReason");
        voidApprovedBy = at("voidApprovedBy");
        mdrAmount = at("mdrAmount");
        mdrFeeAmount = at("mdrFeeAmount");
        roundingAmount = at("roundingAmount");
        paymentMethodType = at("paymentMethodType");
        promoId = at("promoId");
        promoName = at("promoName");
        promoType = at("promoType");
        shiftId = at("shiftId");
        discountPercent = at("discountPercent");
        paidAt = at("paidAt");
        parentOrderId = at("parent_order_id");
        isCollaborative = at("is_collaborative");
        items = at("items");
        payments = at("payments");
    }

    // These have no initialisers: a position added here without a matching assignment in the
    // constructor would hold an indeterminate value and read an arbitrary column.
    int id, orderId, orderNumber, orderType, tableName, tableId, customerId, customerName, cashierName;
    int pointsRedeemed, pendingFreeProductPoints, pointsEarned, pointDiscountAmount, deviceId, subtotal, discount, tax,
        serviceCharge;
    int grandTotal, status, createdAt, voidReason, voidApprovedBy, mdrAmount, mdrFeeAmount, roundingAmount;
    int paymentMethodType, promoId, promoName, promoType, shiftId, discountPercent, paidAt, parentOrderId;
    int isCollaborative, items, payments;
};

std::optional<QString> textAt(const sql::Statement &s, int column)
{
    // Most of a sale's texts are NULL or text: one look-up of the value each.
    std::string_view bytes;
    switch (s.storedText(column, bytes)) {
    case sql::Statement::Stored::Null:
        return std::nullopt;
    case sql::Statement::Stored::Text:
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // A value that is neither NULL nor text, such as a number in a text column, leaves the switch
    // and is converted by optText() below.
    case sql::Statement::Stored::Other:
        break;
    }
    return s.optText(column);
}

// The texts of columns whose values repeat from sale to sale (cashier, type,
// status, table, customer) in one read of many rows: the row before's value
// of the same column is tried first, then the read's shared copies.
class RepeatedTexts
{
public:
    explicit RepeatedTexts(SaleJsonScanner::TextMemo &memo) : m_memo(memo) { }

    // Gives repeated values one shared copy. When three rows in a row hold the status "completed",
    // the first asks the memo, and the other two match the kept bytes and return the same QString
    // without decoding it. A different value replaces the kept one, and going back to the earlier
    // value asks the memo again.
    std::optional<QString> at(const sql::Statement &s, int column)
    {
        std::string_view bytes;
        switch (s.storedText(column, bytes)) {
        case sql::Statement::Stored::Null:
            return std::nullopt;
        // There are no text bytes to compare or remember here, so such a value bypasses both the
        // kept row and the memo.
        case sql::Statement::Stored::Other:
            return textAt(s, column);
        case sql::Statement::Stored::Text:
            break;
        }
        // Slots are indexed by column position and grow on demand: asking for column 5 makes room
        // for six. The reference below is taken after the resize, which may move the slots. Since
        // positions belong to one query's result, an object serves a single read.
        if (size_t(column) >= m_last.size())
            m_last.resize(size_t(column) + 1);
        Last &last = m_last[size_t(column)];
        // `set` tells an untouched slot from one that holds an empty text. Both have empty bytes,
        // so without it an empty text in the first row would match a slot that was never filled.
        if (!last.set || last.bytes != bytes) {
            // An owned copy, because the view refers to the current row while the comparison takes
            // place on a later one.
            last.bytes.assign(bytes);
            last.text = m_memo.text(bytes);
            last.set = true;
        }
        return last.text;
    }

private:
    struct Last
    {
        bool set = false;
        std::string bytes;
        QString text;
    };
    std::vector<Last> m_last;
    SaleJsonScanner::TextMemo &m_memo;
};

std::optional<QString> sharedTextAt(const sql::Statement &s, int column, RepeatedTexts *shared)
{
    // Reads of a single sale pass no shared texts and decode each value for themselves.
    return shared ? shared->at(s, column) : textAt(s, column);
}

double numberAt(const sql::Statement &s, int column)
{
    // A column missing from the result counts as zero, so a sale can still be read without it.
    return column < 0 ? 0.0 : s.real(column);
}

bool isText(const sql::Statement &s, int column)
{
    return column >= 0 && s.isText(column);
}

// The plain texts the till writes go through the quick scanner; anything
// else (and every text the general reader would log about) through the
// general reader.
QList<TransactionItem> itemsAt(const sql::Statement &s, int column, const QString &id,
    SaleJsonScanner::TextMemo *memo = nullptr, IsoTime::ManyReader *times = nullptr)
{
    // A NULL or missing column skips the scanner. When the scanner returns nothing, the general
    // reader starts again from the whole text, so the result never mixes the two. The sale's id
    // goes to the general reader alone.
    if (column >= 0 && !s.isNull(column)) {
        if (auto scanned = SaleJsonScanner::items(s.textView(column), memo, times))
            return std::move(*scanned);
    }
    return TransactionJson::decodeItems(textAt(s, column), id);
}

QList<Payment> paymentsAt(
    const sql::Statement &s, int column, const QString &id, SaleJsonScanner::TextMemo *memo = nullptr)
{
    // Same two stages as itemsAt(), but without a time reader, which the payments scanner doesn't
    // take here.
    if (column >= 0 && !s.isNull(column)) {
        if (auto scanned = SaleJsonScanner::payments(s.textView(column), memo))
            return std::move(*scanned);
    }
    return TransactionJson::decodePayments(textAt(s, column), id);
}

// A sale with every field at its default. Its constructor reads the clock
// (a local-time conversion, which asks the system for the time zone every
// time) for a createdAt that a stored row always replaces, so a read of
// many rows copies one blank sale instead.
Transaction blankSale()
{
    return Transaction(QString(), QString(), QString(), QString(), QString(), {}, 0, 0, 0, {});
}

// What one read of many rows shares between its rows.
struct ManyRows
{
    // Has to stay above `repeated`: members are initialised in the order they are declared, and
    // `repeated` is built with a reference to this memo. Items, payments and repeated columns thus
    // draw on the same shared texts.
    SaleJsonScanner::TextMemo memo;
    RepeatedTexts repeated { memo };
    IsoTime::ManyReader times;
};

QDateTime timeOf(const QString &text, ManyRows *many)
{
    return many ? many->times.parse(text) : IsoTime::parse(text);
}

// Fills `tx` (a blank sale) from the row. `timeRead` tells whether createdAt
// was read from the row rather than taken from the clock. With
// `storedLines`, the lines are left as stored there instead.
Result<void> readRow(const sql::Statement &s, const RowColumns &c, Transaction &tx, bool *timeRead = nullptr,
    ManyRows *many = nullptr, std::optional<QByteArray> *storedLines = nullptr)
{
    // The id and the orderId are the two columns a row can't do without; the others have a
    // fallback. Both tests come before the first assignment, so a refused row leaves `tx` as it
    // was given.
    if (!isText(s, c.id))
        return Result<void>::failure(QStringLiteral("Baris transaksi tanpa id"));
    if (!isText(s, c.orderId))
        return Result<void>::failure(QStringLiteral("Baris transaksi %1 tanpa orderId").arg(s.text(c.id)));

    // Both pointers stay null for a single row, which switches off the sharing in the readers
    // called below.
    RepeatedTexts *shared = many ? &many->repeated : nullptr;
    SaleJsonScanner::TextMemo *memo = many ? &many->memo : nullptr;
    tx.id = s.text(c.id);
    // A sale made from an order carries the order's id: one copy serves both.
    tx.orderId = s.textView(c.orderId) == s.textView(c.id) ? tx.id : s.text(c.orderId);
    tx.orderNumber = textAt(s, c.orderNumber).value_or(QString());
    tx.orderType = sharedTextAt(s, c.orderType, shared).value_or(QStringLiteral("dine_in"));
    tx.cashierName = sharedTextAt(s, c.cashierName, shared).value_or(QString());
    // With `storedLines` the sale's own items stay empty and the raw bytes are copied out, since
    // the view ends with the row. A NULL or missing column leaves the target untouched, so the
    // caller has to hand it in empty.
    if (!storedLines) {
        tx.items = itemsAt(s, c.items, tx.id, memo, many ? &many->times : nullptr);
    } else if (c.items >= 0 && !s.isNull(c.items)) {
        const std::string_view text = s.textView(c.items);
        *storedLines = QByteArray(text.data(), qsizetype(text.size()));
    }
    tx.subtotal = numberAt(s, c.subtotal);
    tx.tax = numberAt(s, c.tax);
    tx.grandTotal = numberAt(s, c.grandTotal);
    tx.payments = paymentsAt(s, c.payments, tx.id, memo);
    tx.tableName = sharedTextAt(s, c.tableName, shared);
    tx.tableId = sharedTextAt(s, c.tableId, shared);
    tx.customerId = sharedTextAt(s, c.customerId, shared);
    tx.customerName = sharedTextAt(s, c.customerName, shared);
    tx.pointsRedeemed = c.pointsRedeemed < 0 ? 0 : s.integer(c.pointsRedeemed);
    tx.pendingFreeProductPoints = c.pendingFreeProductPoints < 0 ? 0 : s.integer(c.pendingFreeProductPoints);
    tx.pointsEarned = c.pointsEarned < 0 ? 0 : s.integer(c.pointsEarned);
    tx.pointDiscountAmount = numberAt(s, c.pointDiscountAmount);
    tx.deviceId = sharedTextAt(s, c.deviceId, shared);
    tx.discount = numberAt(s, c.discount);
    tx.serviceCharge = numberAt(s, c.serviceCharge);
    tx.status = sharedTextAt(s, c.status, shared).value_or(QStringLiteral("completed"));
    // The text is kept beside the parsed time because two later steps need it: the test for
    // microseconds, and the choice between the stored time and the clock.
    const QString createdText = textAt(s, c.createdAt).value_or(QString());
    const QDateTime created = timeOf(createdText, many);
    tx.createdAt = created.isValid() ? created : Clock::now();
    // Tells readAll() that the time came from the row. A sale stamped with the clock must not be
    // cached, or it would keep the moment of its first read.
    if (timeRead)
        *timeRead = created.isValid();
    // QDateTime holds milliseconds, so a time such as 10:00:00.123456 would lose its last three
    // digits. The original text is kept for these values, and bindSale() passes it along with the
    // time when the sale is written again. The field is set just in this case, which is one reason
    // `tx` has to start blank.
    if (created.isValid() && IsoTime::hasMicroseconds(createdText))
        tx.createdAtText = createdText;
    tx.voidReason = textAt(s, c.voidReason);
    tx.voidApprovedBy = textAt(s, c.voidApprovedBy);
    tx.mdrAmount = numberAt(s, c.mdrAmount);
    tx.mdrFeeAmount = numberAt(s, c.mdrFeeAmount);
    tx.roundingAmount = numberAt(s, c.roundingAmount);
    tx.paymentMethodType = sharedTextAt(s, c.paymentMethodType, shared);
    tx.promoId = sharedTextAt(s, c.promoId, shared);
    tx.promoName = sharedTextAt(s, c.promoName, shared);
    tx.promoType = sharedTextAt(s, c.promoType, shared);
    tx.shiftId = sharedTextAt(s, c.shiftId, shared);
    tx.discountPercent = c.discountPercent < 0 ? std::nullopt : s.optReal(c.discountPercent);
    // Unlike createdAt, a payment time that can't be parsed is left unset rather than replaced by
    // the clock, so no payment time is made up for the sale.
    if (const auto paid = textAt(s, c.paidAt)) {
        const QDateTime parsed = timeOf(*paid, many);
        if (parsed.isValid())
            tx.paidAt = parsed;
        if (parsed.isValid() && IsoTime::hasMicroseconds(*paid))
            tx.paidAtText = *paid;
    }
    tx.parentOrderId = textAt(s, c.parentOrderId);
    // Exactly 1 counts as collaborative; NULL, a missing column and other numbers read as false.
    tx.isCollaborative = c.isCollaborative >= 0 && !s.isNull(c.isCollaborative) && s.int64(c.isCollaborative) == 1;
    return {};
}

Result<void> stepError(const sql::Statement &statement)
{
    return Result<void>::failure(statement.errorText());
}

// How many days date() of a stored createdAt can lie after the day its text
// starts with (day 31 of February plus hour 24 or a negative offset) and
// before it (a positive offset).
constexpr int kStoredDayMaxAhead = 4;
// For example, 03:00 on the 10th with offset +07:00 is 20:00 UTC on the 9th, so date() gives the
// day before the one the text starts with.
constexpr int kStoredDayMaxBehind = 1;

QString saleDayText(const QDate &day)
{
    // Year first with padded month and day, so comparing as text follows the calendar. It is also
    // the form SQLite's date() returns, which lets one text serve both comparisons in readAll().
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString todayMidnightText()
{
    // Compared with createdAt as text: a stored time of today in the same form sorts at or after
    // this value, and one of yesterday sorts before it.
    return Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

} // namespace

TransactionDao::TransactionDao(LocalDatabase &database) : m_connection(database)
{ }

TransactionDao::TransactionDao(sql::Database &connection) : m_connection(connection)
{ }

Result<void> TransactionDao::insert(const Transaction &transaction)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // Built on the first call and reused afterwards. Initialisation of a function-local static is
    // thread-safe in C++, so two threads can arrive here at once.
    static const QByteArray text = insertSql();
    sql::Statement statement = (*db)->prepare(text);
    bindSale(statement, transaction, true);
    if (auto done = statement.exec(); !done)
        return done;
    QIV_DEBUG("TransactionDao") << "Inserted transaction: " + transaction.orderNumber;
    return {};
}

Result<void> TransactionDao::update(const Transaction &transaction)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    static const QByteArray text = updateSql();
    sql::Statement statement = (*db)->prepare(text);
    bindSale(statement, transaction, false);
    if (auto done = statement.exec(); !done)
        return done;
    QIV_DEBUG("TransactionDao") << "Updated transaction: " + transaction.orderNumber;
    return {};
}

Result<void> TransactionDao::upsert(const Transaction &transaction)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    static const QByteArray text = upsertSql();
    sql::Statement statement = (*db)->prepare(text);
    bindSale(statement, transaction, true);
    // RETURNING yields a row whether the sale was inserted or updated, so a result other than a
    // row is a failure.
    if (statement.step() != sql::Step::Row)
        return stepError(statement);
    // The stored createdAt comes back; an update keeps the first one.
    const bool inserted
        = statement.text(0) == TransactionJson::isoText(transaction.createdAt, transaction.createdAtText);
    // Runs the statement to its end after its single row. Outside a wider transaction SQLite
    // commits when the statement finishes, so an error can still appear here and has to reach the
    // caller.
    if (statement.step() == sql::Step::Error)
        return stepError(statement);
    QIV_DEBUG("TransactionDao") << (inserted ? "Inserted transaction: " : "Updated transaction: ")
            + transaction.orderNumber;
    return {};
}

Result<std::optional<Transaction>> TransactionDao::getById(const QString &id)
{
    using R = Result<std::optional<Transaction>>;
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement statement = (*db)->prepare("SELECT * FROM transactions WHERE id = ?");
    statement.bindAll(id);
    switch (statement.step()) {
    // An id that is not stored is a success holding an empty optional; failure is kept for
    // database errors and unreadable rows.
    case sql::Step::Done:
        return R(std::optional<Transaction>());
    case sql::Step::Error:
        return R::failure(statement.errorText());
    case sql::Step::Row:
        break;
    }
    Transaction tx = blankSale();
    if (auto read = readRow(statement, RowColumns(statement), tx); !read)
        return read.error();
    return R(std::optional<Transaction>(std::move(tx)));
}

Result<std::optional<StoredSale>> TransactionDao::read(const QString &id)
{
    using R = Result<std::optional<StoredSale>>;
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement statement = (*db)->prepare("SELECT * FROM transactions WHERE id = ?");
    statement.bindAll(id);
    switch (statement.step()) {
    case sql::Step::Done:
        return R(std::optional<StoredSale>());
    case sql::Step::Error:
        return R::failure(statement.errorText());
    case sql::Step::Row:
        break;
    }
    const RowColumns columns(statement);
    StoredSale stored { blankSale() };
    if (auto read = readRow(statement, columns, stored.sale); !read)
        return read.error();
    // A sale without a sync_id, whether NULL, empty or missing from the result, is identified by
    // its own id, the value an insert writes there anyway.
    stored.syncId = textAt(statement, statement.columnIndex(QStringLiteral("sync_id"))).value_or(QString());
    if (stored.syncId.isEmpty())
        stored.syncId = stored.sale.id;
    // Read a second time because readRow() has already put defaults in their place: a NULL
    // orderType is "dine_in" in `sale` but stays nullopt here. Likewise createdAt is the stored
    // text here, even where the sale had to take its time from the clock.
    stored.orderNumber = textAt(statement, columns.orderNumber);
    stored.orderType = textAt(statement, columns.orderType);
    stored.cashierName = textAt(statement, columns.cashierName);
    stored.createdAt = textAt(statement, columns.createdAt).value_or(QString());
    for (const auto &[column, name, list] : { std::tuple { columns.items, "items", &stored.lines },
             std::tuple { columns.payments, "payments", &stored.payments } }) {
        const std::optional<QString> text = textAt(statement, column);
        // A NULL column is not damage and keeps the default. The first problem found is the one
        // reported: with items holding {} the message is "items is not a list", and the payments
        // are then not parsed at all.
        if (!text || !stored.unreadable.isEmpty())
            continue;
        auto parsed = JsonUtil::parse(*text);
        if (!parsed.isOk())
            stored.unreadable = QStringLiteral("%1 is not JSON: %2").arg(QLatin1String(name), parsed.errorMessage());
        else if (!parsed.value().is_array())
            stored.unreadable = QStringLiteral("%1 is not a list").arg(QLatin1String(name));
        else
            *list = std::move(parsed.value());
    }
    return R(std::optional<StoredSale>(std::move(stored)));
}

Result<QList<Transaction>> TransactionDao::getAll(int limit, const Filter &filter)
{
    return readAll<Transaction>(limit, filter, nullptr);
}

Result<QList<Transaction>> TransactionDao::getAll(int limit, const Filter &filter, ReadCache &cache)
{
    return readAll<Transaction>(limit, filter, &cache);
}

Result<QList<TransactionDao::SaleWithStoredLines>> TransactionDao::getAllWithStoredLines(
    int limit, const Filter &filter, ReadCache &cache)
{
    return readAll<SaleWithStoredLines>(limit, filter, &cache);
}

void TransactionDao::readStoredLines(const std::optional<QByteArray> &stored, const QString &saleId,
    QList<TransactionItem> &lines, SaleJsonScanner::TextMemo *memo, IsoTime::ManyReader *times)
{
    // The same readers, in the same order, as a read of the column itself.
    if (stored
        && SaleJsonScanner::itemsInto(
            std::string_view(stored->constData(), size_t(stored->size())), lines, memo, times))
        return;
    // Assigning the whole list drops anything `lines` held before, including whatever the quick
    // reader may have added before giving up. NULL lines arrive here too, as nullopt.
    lines = TransactionJson::decodeItems(
        stored ? std::optional<QString>(QString::fromUtf8(*stored)) : std::nullopt, saleId);
}

// Common body of getAll() and getAllWithStoredLines(). It builds the query, then takes each row
// from the cache if its stored bytes match, or decodes it with readRow(). At the end the cache is
// replaced by exactly the rows of this read. The template is defined in this source file, so a new
// kind of Row needs its caller here as well.
template <typename Row> Result<QList<Row>> TransactionDao::readAll(int limit, const Filter &filter, ReadCache *cache)
{
    using R = Result<QList<Row>>;
    constexpr bool kLinesAsStored = std::is_same_v<Row, SaleWithStoredLines>;
    auto db = m_connection.open();
    if (!db)
        return db.error();

    // Only these constant fragments shape the SQL; every value is bound.
    QByteArrayList conditions;
    // Texts for the plain ? marks, which are numbered by their place in the SQL, so each must be
    // added in the order its mark appears. With a status and dateFrom, the status binds to 1, the
    // two day texts to 2 and 3, and the limit to 4.
    QStringList values;
    if (filter.status) {
        conditions << "status = ?";
        values << *filter.status;
    }
    // The range on the stored text lets the createdAt index pick the rows;
    // date() then keeps exactly the rows of those calendar days. The range is
    // wider than the days because date() of a text with an offset is the UTC
    // date (up to a day off its own), and it rolls over hour 24 and day
    // numbers past the month's end (up to three more days).
    if (filter.dateFrom) {
        // The time of day is dropped: a bound anywhere within a local day stands for the whole of
        // that day.
        const QDate from = filter.dateFrom->toLocalTime().date();
        conditions << "createdAt >= ? AND date(createdAt) >= ?";
        // For a first day of the 10th, the index range starts at the 6th, and date() then removes
        // the rows before the 10th.
        values << saleDayText(from.addDays(-kStoredDayMaxAhead)) << saleDayText(from);
    }
    if (filter.dateTo) {
        const QDate to = filter.dateTo->toLocalTime().date();
        conditions << "createdAt < ? AND date(createdAt) <= ?";
        // For a last day of the 10th, the range ends before the 12th. One day is added because a
        // text of the 10th with a time sorts after the bare day, the other because 03:00+07:00 on
        // the 11th is still the 10th in UTC.
        values << saleDayText(to.addDays(1 + kStoredDayMaxBehind)) << saleDayText(to);
    }
    QByteArray text = "SELECT * FROM transactions";
    if (!conditions.isEmpty())
        text += " WHERE " + conditions.join(" AND ");
    text += " ORDER BY createdAt DESC LIMIT ? OFFSET 0";

    sql::Statement statement = (*db)->prepare(text);
    int index = 1;
    for (const QString &value : values)
        statement.bind(index++, value);
    statement.bind(index, limit);

    QList<Row> list;
    // Most reads fill their limit (a screen's window of sales): room for all
    // of it up front spares moving every sale on each growth.
    constexpr int kMostRoom = 10000;
    // A limit of 500 reserves 500 places; a limit of a million reserves 10000 and the list grows
    // from there if needed.
    list.reserve(std::min(limit, kMostRoom));
    // Filled at the first row, so a read that finds nothing does no look-ups.
    std::optional<RowColumns> columns;
    const Transaction blank = blankSale();
    ManyRows many;
    // Collects the next cache beside the old one, which has to stay in place for comparison until
    // the last row is read.
    QHash<QString, ReadCache::Row> readNow;
    QStringList order;
    // Only rows served from the cache, at their places of last time, keep it.
    bool unchanged = cache != nullptr;
    // Rows already moved out of the cache leave it unusable after a failure.
    const auto failed = [cache](const QString &error) {
        if (cache) {
            cache->m_rows.clear();
            cache->m_order.clear();
            cache->m_unchanged = false;
        }
        return R::failure(error);
    };
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return failed(statement.errorText());
        if (!columns)
            columns.emplace(statement);
        // Stays empty without a cache or without a text id, and an empty value also keeps the row
        // out of the next cache below. It hides the outer list of bound texts, which is no longer
        // needed at this point.
        std::string values;
        // The lines, the bulk of a row, are compared with the kept ones in
        // place and copied only for a row read afresh.
        const auto storedLinesNow = [&]() -> std::optional<std::string_view> {
            if (columns->items < 0 || statement.isNull(columns->items))
                return std::nullopt;
            return statement.textView(columns->items);
        };
        if (cache && isText(statement, columns->id)) {
            values = statement.rowValues(columns->items);
            const QString id = statement.text(columns->id);
            const auto known = cache->m_rows.find(id);
            const auto sameLines = [&](const std::optional<QByteArray> &kept) {
                const std::optional<std::string_view> now = storedLinesNow();
                // NULL lines and empty lines are different states, so presence is compared before
                // the bytes.
                return kept.has_value() == now.has_value()
                    && (!now || std::string_view(kept->constData(), size_t(kept->size())) == *now);
            };
            if (known != cache->m_rows.end() && known->values == values && sameLines(known->lines)) {
                // Before the append, order.size() is this row's place in the current read. If the
                // last read gave A, B and this one starts with B, place 0 held A, so the read
                // counts as changed although B itself comes from the cache.
                unchanged = unchanged && order.size() < cache->m_order.size() && cache->m_order.at(order.size()) == id;
                order.append(id);
                if constexpr (kLinesAsStored)
                    list.append(SaleWithStoredLines { known->sale, known->lines });
                else
                    list.append(known->sale);
                // Comes after the copy into `list`, because the move empties the old entry's sale
                // and lines.
                readNow.emplace(id, std::move(known.value()));
                continue;
            }
        }
        unchanged = false;
        // Filled where it stays, rather than built aside and moved in.
        Transaction *tx = nullptr;
        std::optional<QByteArray> *storedLines = nullptr;
        if constexpr (kLinesAsStored) {
            // The pointers taken from this row hold until the list grows again, and they are used
            // just within this turn of the loop. The lines start as nullopt, as readRow() expects
            // for a NULL column.
            SaleWithStoredLines &row = list.emplaceBack(SaleWithStoredLines { blank, std::nullopt });
            tx = &row.sale;
            storedLines = &row.lines;
        } else {
            tx = &list.emplaceBack(blank);
        }
        bool timeRead = false;
        if (auto read = readRow(statement, *columns, *tx, &timeRead, &many, storedLines); !read)
            return failed(read.errorMessage());
        // A sale whose time came from the clock is read afresh every time.
        if (!values.empty() && timeRead) {
            order.append(tx->id);
            std::optional<QByteArray> lines;
            // The cache needs the raw lines even when the caller gets decoded ones, since the next
            // read compares bytes. If readRow() already copied them they are reused; otherwise
            // they are taken from the row, which is still current.
            if (storedLines) {
                lines = *storedLines;
            } else if (const std::optional<std::string_view> now = storedLinesNow()) {
                lines = QByteArray(now->data(), qsizetype(now->size()));
            }
            // The sale is copied because the caller's list keeps its own, while `values` has no
            // further use and is moved.
            readNow.emplace(tx->id, ReadCache::Row { std::move(values), *tx, std::move(lines) });
        }
    }
    if (cache) {
        // The count catches rows missing at the end: after A, B, C, a read of A, B matches at both
        // places but 2 is not 3. This has to run before m_order is replaced below.
        cache->m_unchanged = unchanged && order.size() == cache->m_order.size();
        cache->m_rows = std::move(readNow);
        cache->m_order = std::move(order);
    }
    return list;
}

Result<void> TransactionDao::voidTransaction(const QString &id, const QString &reason, const QString &approvedBy)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // The status test sits in the update itself: a history pull may settle
    // the sale as paid between any read and this write, and a paid sale
    // must never turn voided (nor give its stock back).
    sql::Statement statement = (*db)->prepare(
        "UPDATE transactions SET status = 'voided', voidReason = ?, voidApprovedBy = ?, sync_status = 'pending', "
        "synced = 0, retry_count = 0, last_retry_at = NULL WHERE id = ? AND status = 'unpaid'");
    statement.bindAll(reason, approvedBy, id);
    if (auto done = statement.exec(); !done)
        return done;
    // No changed row means the WHERE clause matched nothing. The query that follows just finds the
    // reason for the message: a row means the sale exists with another status, none means it isn't
    // stored. It decides nothing about the void, which has already been refused.
    if ((*db)->changes() == 0) {
        sql::Statement status = (*db)->prepare("SELECT status FROM transactions WHERE id = ?");
        status.bindAll(id);
        const sql::Step step = status.step();
        if (step == sql::Step::Error)
            return Result<void>::failure(status.errorText());
        const bool stored = step == sql::Step::Row;
        QIV_WARN("TransactionDao") << "Void refused for " + id + ": "
                + (stored ? QStringLiteral("status ") + status.text(0) : QStringLiteral("not stored"));
        return Result<void>::failure(stored
                ? QStringLiteral("Order sudah dibayar atau dibatalkan, tidak dapat di-void.")
                : QStringLiteral("Order tidak ditemukan, tidak dapat di-void."));
    }
    QIV_DEBUG("TransactionDao") << "Voided transaction: " + id;
    return {};
}

Result<int> TransactionDao::getTodayCount()
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement statement
        = (*db)->prepare("SELECT COUNT(*) AS count FROM transactions WHERE createdAt >= ? AND status = ?");
    statement.bindAll(todayMidnightText(), QStringLiteral("completed"));
    // COUNT without grouping yields one row even when no sale matches, so anything else is an
    // error.
    if (statement.step() != sql::Step::Row)
        return Result<int>::failure(statement.errorText());
    return statement.isNull(0) ? 0 : statement.integer(0);
}

Result<double> TransactionDao::getTodayTotal()
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement statement
        = (*db)->prepare("SELECT SUM(grandTotal) AS total FROM transactions WHERE createdAt >= ? AND status = ?");
    statement.bindAll(todayMidnightText(), QStringLiteral("completed"));
    if (statement.step() != sql::Step::Row)
        return Result<double>::failure(statement.errorText());
    // SUM over no rows is NULL in SQL, so a day without completed sales arrives here as NULL and
    // is returned as 0.0.
    return statement.isNull(0) ? 0.0 : statement.real(0);
}
