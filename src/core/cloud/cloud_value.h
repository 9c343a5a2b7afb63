#pragma once

#include "utils/json_util.h"

#include <QString>
#include <QVariant>

#include <string>
#include <string_view>

// The value conversions the cloud pulls apply to the fields of a record
// before they become columns. A JSON null counts as an absent value.
class CloudValue
{
public:
    CloudValue() = delete;

    // The member, or nullptr when the record is not an object or the key is
    // absent or null.
    static const OrderedJson *member(const OrderedJson &record, const char *key);

    // Text: a string unchanged, a number in its decimal form, anything else as
    // its JSON text; a null QVariant when absent.
    static QVariant text(const OrderedJson &record, const char *key);
    static QString textOr(const OrderedJson &record, const char *key, const QString &fallback);
    static QString textOf(const OrderedJson &value);
    // The same text as UTF-8, for rows bound straight to SQLite.
    static std::string utf8Of(const OrderedJson &value);
    static std::string utf8Or(const OrderedJson &record, const char *key, std::string_view fallback);

    // The value as the database takes it: strings as text, numbers as
    // numbers, flags as 1/0, lists and objects as JSON text; null when absent.
    static QVariant raw(const OrderedJson &record, const char *key);

    // 1 for JSON true or the number 1, else 0.
    static int flag(const OrderedJson &record, const char *key);
    static qint64 lenientInteger(const OrderedJson &record, const char *key);
    static double lenientNumber(const OrderedJson &record, const char *key);
    // The lenient integer, except that absent, unparsable and non-numeric
    // values and anything below 1 give 1.
    static qint64 atLeastOne(const OrderedJson &record, const char *key);

    static QString jsonText(const OrderedJson &value);

    // Lenient readers of numbers in cloud answers: a number as it is (whole
    // numbers saturate, fractions truncate toward zero for the integer), a
    // string by its trimmed decimal text, anything else 0.
    static qint64 integerOf(const OrderedJson &value);
    static double numberOf(const OrderedJson &value);

    // The list under `key` of an answer; absent or null counts as empty. A
    // value of another kind is a malformed answer (the error names the key).
    static Result<OrderedJson> list(const OrderedJson &answer, const char *key);
};
