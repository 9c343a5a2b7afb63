/*
 * Reads the tax defaults and a payment method's fees from their tables. Both methods select every
 * column and look each one up by name, so a column the table lacks falls back to a default instead
 * of failing the query. An empty optional means there is no such row; an error means the database
 * could not be read.
 */
#include "store/outlet/order_settings_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

OrderSettingsStore::OrderSettingsStore(LocalDatabase &database) : m_database(database)
{ }

Result<std::optional<OrderSettingsStore::TaxDefaults>> OrderSettingsStore::taxDefaults()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement row = db->prepare("SELECT * FROM outlet_settings WHERE id = 'default'");
    // A statement that failed to prepare is treated as an error without being stepped.
    const sql::Step step = row.isValid() ? row.step() : sql::Step::Error;
    if (step == sql::Step::Error)
        return Error { row.errorText() };
    if (step == sql::Step::Done)
        return std::optional<TaxDefaults>();

    // A missing column and a NULL both read as 0.0, so callers cannot tell an unset rate from a
    // rate of zero.
    const auto number = [&row](QStringView column) {
        const int index = row.columnIndex(column);
        return index < 0 || row.isNull(index) ? 0.0 : row.real(index);
    };
    // Text is trimmed; a missing column or NULL gives a null string.
    const auto text = [&row](QStringView column) {
        const int index = row.columnIndex(column);
        return index < 0 || row.isNull(index) ? QString() : row.text(index).trimmed();
    };
    return std::optional<TaxDefaults>(
        TaxDefaults { number(u"taxPercentage"), number(u"serviceCharge"), number(u"roundingCash"),
            number(u"roundingNoncash"), text(u"taxName"), text(u"taxMode"), text(u"taxOrderTypes") });
}

Result<std::optional<OrderSettingsStore::PaymentFees>> OrderSettingsStore::paymentFees(const QString &paymentMethodId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement row = db->prepare("SELECT * FROM payment_methods WHERE id = ? LIMIT 1");
    row.bindAll(paymentMethodId);
    const sql::Step step = row.step();
    if (step == sql::Step::Error)
        return Error { row.errorText() };
    if (step != sql::Step::Row)
        return std::optional<PaymentFees>();
    // Fields whose column is missing or NULL keep the value PaymentFees starts with.
    PaymentFees fees;
    const int mdr = row.columnIndex(u"mdrPercentage");
    const int fee = row.columnIndex(u"mdrFeePercentage");
    const int type = row.columnIndex(u"type");
    if (mdr >= 0 && !row.isNull(mdr))
        fees.mdrPercentage = row.real(mdr);
    if (fee >= 0 && !row.isNull(fee))
        fees.mdrFeePercentage = row.real(fee);
    if (type >= 0 && !row.isNull(type))
        fees.type = row.text(type);
    return std::optional<PaymentFees>(fees);
}
