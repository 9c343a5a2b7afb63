#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Every JSON that is stored or sent goes through ordered_json: receivers
// and stored rows depend on key order and on doubles written as "2.0",
// which Qt's JSON classes do not keep.
using OrderedJson = nlohmann::ordered_json;

class JsonUtil
{
public:
    static std::string toStd(const QString &text) { return text.toStdString(); }
    static QString fromStd(const std::string &text) { return QString::fromStdString(text); }

    // Arrays and objects nested deeper than this are refused where JSON from
    // outside or from a stored row is parsed: converting or printing a value
    // recurses once per level, and a few hundred kilobytes of brackets would
    // otherwise overflow the stack of a till that must keep running.
    static constexpr int kMaxNesting = 64;
    // Longest text of a value or row that goes into a log line.
    static constexpr int kLoggedTextLength = 300;

    // Never throws: malformed input, and input nested deeper than
    // kMaxNesting, is an error value with a short reason.
    static Result<OrderedJson> parse(const QByteArray &bytes);
    static Result<OrderedJson> parse(const QString &text) { return parse(text.toUtf8()); }
    // True when arrays and objects in `bytes` nest deeper than kMaxNesting;
    // brackets inside strings do not count. Cheap enough to run before parsing.
    static bool nestsTooDeep(const QByteArray &bytes);
    // At most kLoggedTextLength characters of a text or a value's JSON text,
    // "..." marking the cut.
    static QString textForLog(const QString &text);
    static QString dumpForLog(const OrderedJson &value) { return textForLog(dumpString(value)); }
    // Compact UTF-8 text; invalid UTF-8 in strings is replaced, not thrown.
    static QByteArray dump(const OrderedJson &value);
    static QString dumpString(const OrderedJson &value) { return QString::fromUtf8(dump(value)); }
    // The texts as one compact JSON array: a list of ids bound as one
    // parameter (json_each), so a statement's text never depends on how many
    // ids it is given.
    static QString textList(const QStringList &texts);
    // The text, or null when there is none.
    static OrderedJson textOrNull(const std::optional<QString> &text)
    {
        return text ? OrderedJson(toStd(*text)) : OrderedJson(nullptr);
    }

    // Lenient readers: a missing key or a value of an unusable type gives
    // nullopt. Numbers may arrive as text ("15000", "12.5").
    static std::optional<QString> string(const OrderedJson &object, const char *key);
    static std::optional<double> number(const OrderedJson &object, const char *key);
    static std::optional<qint64> integer(const OrderedJson &object, const char *key);
    static std::optional<bool> boolean(const OrderedJson &object, const char *key);
    static std::optional<double> toNumber(const OrderedJson &value);
    // An integer within qint64 as it is, another number (or numeric text)
    // truncated while a double holds it exactly; anything past that is
    // unreadable rather than converted.
    static std::optional<qint64> toInteger(const OrderedJson &value);
};
