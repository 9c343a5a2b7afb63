/*
 * Converts a printer's settings between a database row and a PrinterConfig, and makes changed
 * copies of them. fromMap and toMap use the same column names and encodings: flags as 1 or 0, the
 * category list as JSON text, absent texts as null. A new setting therefore has to be added to
 * both, and to copyWith when the dialog may change it.
 */
#include "printing/printer_config.h"

#include "utils/json_util.h"
#include "utils/log.h"
#include "utils/optional_util.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A column can be missing, invalid or null, and all three count as not set, so callers fall back
// to their default. An empty string or a 0 does count as set.
bool present(const QVariantMap &row, const char *key)
{
    const auto it = row.constFind(QLatin1String(key));
    return it != row.constEnd() && it->isValid() && !it->isNull();
}

// Keeps "not set" apart from an empty text, which comes back as a present value.
std::optional<QString> optionalText(const QVariantMap &row, const char *key)
{
    if (!present(row, key))
        return std::nullopt;
    return row.value(QLatin1String(key)).toString();
}

// The column holds a JSON array of category names. A column that is not set and a text that is no
// array both end as "Semua", the entry StationRouter takes to mean every category.
QStringList decodeCategories(const QVariantMap &row)
{
    if (!present(row, "kategoriProduk"))
        return { QStringLiteral("Semua") };
    const QByteArray text = row.value(QStringLiteral("kategoriProduk")).toString().toUtf8();
    QJsonParseError error;
    // The nesting is checked before the parser sees the text. Text nested too deep becomes an
    // empty document, which is no array and so takes the fallback below.
    const QJsonDocument doc = JsonUtil::nestsTooDeep(text) ? QJsonDocument() : QJsonDocument::fromJson(text, &error);
    if (!doc.isArray()) {
        // Printing everything is safer for a station than printing nothing.
        QIV_WARN("MPM") << QStringLiteral("Unreadable kategoriProduk, printing all categories: %1")
                               .arg(JsonUtil::textForLog(QString::fromUtf8(text)));
        return { QStringLiteral("Semua") };
    }
    QStringList categories;
    // Entries that are not strings are converted, so [12, "Kopi"] gives "12" and "Kopi". An empty
    // array stays an empty list, which StationRouter also reads as every category.
    for (const QJsonValue &value : doc.array())
        categories.append(value.isString() ? value.toString() : value.toVariant().toString());
    return categories;
}

} // namespace

PrinterConfig PrinterConfig::fromMap(const QVariantMap &row)
{
    PrinterConfig c;
    c.id = row.value(QStringLiteral("id")).toString();
    c.name = row.value(QStringLiteral("name")).toString();
    c.type = row.value(QStringLiteral("type")).toString();
    c.macAddress = optionalText(row, "macAddress");
    c.ipAddress = optionalText(row, "ipAddress");
    c.port = present(row, "port") ? row.value(QStringLiteral("port")).toInt() : 9100;
    c.role = row.value(QStringLiteral("role")).toString();
    c.kategoriProduk = decodeCategories(row);
    // Reconnecting is on unless the row says otherwise; the printing and cutter flags below are
    // off unless the row says otherwise. Exactly 1 means on, so a stored 2 reads as off.
    c.autoReconnect = !present(row, "autoReconnect") || row.value(QStringLiteral("autoReconnect")).toLongLong() == 1;
    c.autoPrintOrder = present(row, "autoPrintOrder") && row.value(QStringLiteral("autoPrintOrder")).toLongLong() == 1;
    c.autoPrintPayment
        = present(row, "autoPrintPayment") && row.value(QStringLiteral("autoPrintPayment")).toLongLong() == 1;
    c.paperSize
        = present(row, "paperSize") ? row.value(QStringLiteral("paperSize")).toString() : QStringLiteral("58mm");
    c.jumlahCetak = present(row, "jumlahCetak") ? row.value(QStringLiteral("jumlahCetak")).toInt() : 1;
    c.hasCutter = present(row, "hasCutter") && row.value(QStringLiteral("hasCutter")).toLongLong() == 1;
    c.customHeader = optionalText(row, "customHeader");
    c.fontSize = present(row, "fontSize") ? row.value(QStringLiteral("fontSize")).toString() : QStringLiteral("normal");
    return c;
}

// Absent texts become a null QVariant, which fromMap reads back as absent. The category list
// becomes compact JSON such as ["Semua"], the form decodeCategories expects.
QVariantMap PrinterConfig::toMap() const
{
    const auto optional = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("type"), type },
        { QStringLiteral("macAddress"), optional(macAddress) },
        { QStringLiteral("ipAddress"), optional(ipAddress) },
        { QStringLiteral("port"), port },
        { QStringLiteral("role"), role },
        { QStringLiteral("kategoriProduk"),
            QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(kategoriProduk)).toJson(QJsonDocument::Compact)) },
        { QStringLiteral("autoReconnect"), autoReconnect ? 1 : 0 },
        { QStringLiteral("autoPrintOrder"), autoPrintOrder ? 1 : 0 },
        { QStringLiteral("autoPrintPayment"), autoPrintPayment ? 1 : 0 },
        { QStringLiteral("paperSize"), paperSize },
        { QStringLiteral("jumlahCetak"), jumlahCetak },
        { QStringLiteral("hasCutter"), hasCutter ? 1 : 0 },
        { QStringLiteral("customHeader"), optional(customHeader) },
        { QStringLiteral("fontSize"), fontSize },
    };
}

// Starts from a full copy, so whatever Changes does not offer, such as id, role, addresses and
// autoReconnect, is carried over unchanged. With only jumlahCetak = 2 given, the result differs
// from this object in that one field at most.
PrinterConfig PrinterConfig::copyWith(const Changes &changes) const
{
    PrinterConfig c = *this;
    replaceIfGiven(c.kategoriProduk, changes.kategoriProduk);
    replaceIfGiven(c.autoPrintOrder, changes.autoPrintOrder);
    replaceIfGiven(c.autoPrintPayment, changes.autoPrintPayment);
    replaceIfGiven(c.paperSize, changes.paperSize);
    replaceIfGiven(c.jumlahCetak, changes.jumlahCetak);
    replaceIfGiven(c.hasCutter, changes.hasCutter);
    replaceIfGiven(c.customHeader, changes.customHeader);
    replaceIfGiven(c.fontSize, changes.fontSize);
    return c;
}
