/*
 * Turns the fields of parsed JSON records into Qt, standard-library and plain number types. The
 * readers that take a record and a key go through member(), so an absent key, a null and a record
 * that is not an object share one default path. A value that is found goes on to a converter
 * working on the bare value, such as textOf() or integerOf(). Unusable numbers quietly become a
 * default; only list() reports an error. No state is kept, so calls need no order.
 */
#include "cloud/cloud_value.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

const OrderedJson *CloudValue::member(const OrderedJson &record, const char *key)
{
    if (!record.is_object())
        return nullptr;
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return nullptr;
    // Points into `record`, so it may be used only while that record lives and is not changed.
    return &*found;
}

QString CloudValue::textOf(const OrderedJson &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // The fewest digits that read back as the same double: 0.1 gives "0.1", and 2.0 gives "2"
    // where the JSON text would be "2.0".
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', QLocale::FloatingPointShortest);
    // Ids come as whole numbers thousands of times a pull: the same digits
    // as the JSON text, without a serializer.
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    // is_number_integer() is also true for unsigned values, so those are tested first; read as
    // qint64, one above 9223372036854775807 would turn negative.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return JsonUtil::dumpString(value);
}

// Strings and whole numbers skip the detour through QString. Everything else borrows textOf(), so
// both forms show the same digits for a float.
std::string CloudValue::utf8Of(const OrderedJson &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_unsigned())
        return std::to_string(value.get<quint64>());
    if (value.is_number_integer())
        return std::to_string(value.get<qint64>());
    return textOf(value).toStdString();
}

std::string CloudValue::utf8Or(const OrderedJson &record, const char *key, std::string_view fallback)
{
    const OrderedJson *value = member(record, key);
    return value ? utf8Of(*value) : std::string(fallback);
}

QVariant CloudValue::text(const OrderedJson &record, const char *key)
{
    const OrderedJson *value = member(record, key);
    return value ? QVariant(textOf(*value)) : QVariant();
}

QString CloudValue::textOr(const OrderedJson &record, const char *key, const QString &fallback)
{
    const OrderedJson *value = member(record, key);
    return value ? textOf(*value) : fallback;
}

QVariant CloudValue::raw(const OrderedJson &record, const char *key)
{
    const OrderedJson *value = member(record, key);
    if (!value)
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // Unsigned values come this way too, and integerOf() caps them, so a huge one is stored as the
    // largest qint64 and not as a negative number.
    if (value->is_number_integer())
        return QVariant::fromValue(integerOf(*value));
    if (value->is_number_float())
        return value->get<double>();
    return jsonText(*value);
}

int CloudValue::flag(const OrderedJson &record, const char *key)
{
    const OrderedJson *value = member(record, key);
    if (!value)
        return 0;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // Compared as a double, so 1 and 1.0 both count; 2 gives 0, and so does the string "1" below.
    if (value->is_number())
        return value->get<double>() == 1.0 ? 1 : 0;
    return 0;
}

qint64 CloudValue::lenientInteger(const OrderedJson &record, const char *key)
{
    const OrderedJson *value = member(record, key);
    return value ? integerOf(*value) : 0;
}

double CloudValue::lenientNumber(const OrderedJson &record, const char *key)
{
    const OrderedJson *value = member(record, key);
    return value ? numberOf(*value) : 0.0;
}

qint64 CloudValue::atLeastOne(const OrderedJson &record, const char *key)
{
    const OrderedJson *value = member(record, key);
    if (!value || !(value->is_number() || value->is_string()))
        return 1;
    // Only whole decimal text counts: " 3 " gives 3, while "2.5", "0" and "abc" give 1.
    if (value->is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok, 10);
        return ok && parsed >= 1 ? parsed : 1;
    }
    // A fraction is truncated before the lower bound applies: 2.9 gives 2, and 0.5 becomes 0 and
    // then 1.
    const qint64 number = integerOf(*value);
    return number >= 1 ? number : 1;
}

qint64 CloudValue::integerOf(const OrderedJson &value)
{
    // The cap is applied while the value is still unsigned, before the cast: 18446744073709551615
    // becomes 9223372036854775807.
    if (value.is_number_integer())
        return value.is_number_unsigned()
            ? qint64(std::min<quint64>(value.get<quint64>(), std::numeric_limits<qint64>::max()))
            : value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Casting a double outside the qint64 range is undefined in C++. The bound lies just under
        // 2^63 (about 9.22e18), and whatever fails it gives 0.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return 0;
        return qint64(std::trunc(number));
    }
    if (value.is_string()) {
        bool ok = false;
        // Base 10 is fixed, so "010" is 10 and "0x10" fails. Text with a fraction or beyond the
        // qint64 range fails as well and gives 0.
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        return ok ? parsed : 0;
    }
    return 0;
}

double CloudValue::numberOf(const OrderedJson &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0.0;
    }
    return 0.0;
}

QString CloudValue::jsonText(const OrderedJson &value)
{
    return JsonUtil::dumpString(value);
}

Result<OrderedJson> CloudValue::list(const OrderedJson &answer, const char *key)
{
    const OrderedJson *value = member(answer, key);
    if (!value)
        return OrderedJson::array();
    if (!value->is_array())
        return Result<OrderedJson>::failure(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    // A copy, so the result does not depend on how long `answer` lives.
    return *value;
}
