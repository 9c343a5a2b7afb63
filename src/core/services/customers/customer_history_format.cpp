/*
 * Builds the short texts of a customer's history from loosely typed stored data. Item lists may
 * arrive as JSON text or as variants; both are brought into one JSON form before the first entries
 * are turned into words. Ids and dates are handled on their own, without shared state. Input that
 * cannot be read gives an empty summary or, for dates, the original text, and not an error.
 */
#include "services/customers/customer_history_format.h"

#include "utils/json_util.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QVariantList>

namespace {

const QString kServerPrefix = QStringLiteral("srv_");

// A number as it stands in the stored JSON: 2.0 stays "2.0", 1 stays "1".
QString quantityText(const OrderedJson &entry)
{
    // The first key with a value wins; a null under "quantity" still lets "qty" answer.
    for (const char *key : { "quantity", "qty" }) {
        const auto found = entry.find(key);
        if (found == entry.end() || found->is_null())
            continue;
        // A whole quantity reads without decimals ("2", not "2.0"), as everywhere on the till.
        if (found->is_number())
            return QString::number(found->get<double>(), 'g', QLocale::FloatingPointShortest);
        // Text is taken without its JSON quotes; other kinds of value are shown in their JSON
        // spelling.
        const QString text = found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                : QString::fromStdString(found->dump());
        bool number = false;
        const double value = text.toDouble(&number);
        // A number kept as text is normalised too, so "2.0" reads "2", while text that is no
        // number stays as written.
        return number ? QString::number(value, 'g', QLocale::FloatingPointShortest) : text;
    }
    // An entry that gives no quantity counts as a single item.
    return QStringLiteral("1");
}

QString productNameOf(const OrderedJson &entry)
{
    // Same rule as for quantities: a missing or null name under one key falls through to the next,
    // and with neither the name is empty.
    for (const char *key : { "productName", "product_name" }) {
        const auto found = entry.find(key);
        if (found == entry.end() || found->is_null())
            continue;
        return found->is_string() ? QString::fromStdString(found->get<std::string>())
                                  : QString::fromStdString(found->dump());
    }
    return QString();
}

// A list handed over as variants (not as stored text), in the JSON form the
// summary reads; a whole double keeps its ".0" like stored text does.
OrderedJson jsonOfVariant(const QVariant &value)
{
    // Works through nested lists and maps by calling itself, so an entry's fields end up in the
    // form that quantityText() and productNameOf() look up.
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        OrderedJson list = OrderedJson::array();
        for (const QVariant &entry : value.toList())
            list.push_back(jsonOfVariant(entry));
        return list;
    }
    case QMetaType::QVariantMap: {
        OrderedJson map = OrderedJson::object();
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map[it.key().toStdString()] = jsonOfVariant(it.value());
        return map;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        // Types not named above go over as text, and a null becomes a JSON null, which the key
        // lookups skip.
        return value.isNull() ? OrderedJson() : OrderedJson(value.toString().toStdString());
    }
}

} // namespace

QString CustomerHistoryFormat::serverForm(const QString &id)
{
    // An id already in this form is returned unchanged, so applying it twice does not double the
    // prefix.
    return id.startsWith(kServerPrefix) ? id : kServerPrefix + id;
}

QString CustomerHistoryFormat::bareForm(const QString &id)
{
    return id.startsWith(kServerPrefix) ? id.mid(kServerPrefix.size()) : id;
}

QString CustomerHistoryFormat::itemSummary(const QVariant &items)
{
    OrderedJson list;
    if (items.isNull()) {
        // No value is treated as an empty list, which ends in an empty summary.
        list = OrderedJson::array();
    } else if (items.typeId() == QMetaType::QString || items.typeId() == QMetaType::QByteArray) {
        const Result<OrderedJson> parsed = JsonUtil::parse(items.toString());
        if (!parsed)
            return QString();
        list = *parsed;
    } else {
        list = jsonOfVariant(items);
    }
    if (!list.is_array())
        return QString();
    QStringList parts;
    for (std::size_t i = 0; i < list.size() && i < 2; ++i) {
        const OrderedJson &entry = list[i];
        // One malformed entry among the first two empties the whole summary; later entries are
        // counted but not looked at.
        if (!entry.is_object())
            return QString();
        parts.append(quantityText(entry) + QStringLiteral("× ") + productNameOf(entry));
    }
    QString summary = parts.join(QStringLiteral(", "));
    // Five entries show two and then " +3 lagi".
    if (list.size() > 2)
        summary += QStringLiteral(" +%1 lagi").arg(list.size() - 2);
    return summary;
}

QString CustomerHistoryFormat::fmtDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString CustomerHistoryFormat::dateTimeText(const QString &text, const QString &gap)
{
    // Accepts a date alone or with a time; seconds, fraction and zone are optional and matched so
    // that such texts pass, but not used. Static, so the pattern is built once.
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return text;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A date without a time shows as 00:00. "2024-03-05T14:07:59Z" gives 05/03/2024 and 14:07,
    // with the gap between them.
    const QTime time
        = match.captured(4).isEmpty() ? QTime(0, 0) : QTime(match.captured(4).toInt(), match.captured(5).toInt());
    // The pattern checks digits, not the calendar: 2024-02-30 matches but is no real day, so it
    // comes back as written.
    if (!date.isValid() || !time.isValid())
        return text;
    return fmtDate(date) + gap + time.toString(QStringLiteral("HH:mm"));
}
