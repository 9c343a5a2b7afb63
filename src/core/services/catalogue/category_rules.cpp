/*
 * Supplies the category page with its icons, refuses a save that has no name, and builds what a
 * save stores and uploads. refusal() has to be asked before write(), because write() trims the
 * name but does not check it. From one set of inputs write() fills both the stored fields and
 * uploadItem, the JSON object for the cloud. Nothing is remembered between calls.
 */
#include "services/catalogue/category_rules.h"

#include "utils/iso_time.h"

QString CategoryRules::defaultIcon()
{
    return QStringLiteral("\U0001F4E6");
}

QStringList CategoryRules::palette()
{
    return { QStringLiteral("\U0001F4E6"), QStringLiteral("\U0001F370"), QStringLiteral("\u2615"),
        QStringLiteral("\U0001F964"), QStringLiteral("\U0001F35B"), QStringLiteral("\U0001F35C"),
        QStringLiteral("\U0001F354"), QStringLiteral("\U0001F35F"), QStringLiteral("\U0001F355"),
        QStringLiteral("\U0001F957"), QStringLiteral("\U0001F366"), QStringLiteral("\U0001F369"),
        QStringLiteral("\U0001F950"), QStringLiteral("\U0001F357") };
}

QString CategoryRules::listIcon(const CategoryRecord &category)
{
    return category.icon.value_or(defaultIcon());
}

QString CategoryRules::formIcon(const std::optional<CategoryRecord> &category)
{
    return category ? listIcon(*category) : defaultIcon();
}

std::optional<QString> CategoryRules::refusal(const QString &nameText)
{
    // Spaces alone count as no name, because write() trims the text and would be left with an
    // empty one.
    if (nameText.trimmed().isEmpty())
        return QStringLiteral("\u26A0\uFE0F Nama kategori wajib diisi!");
    return std::nullopt;
}

CategoryWrite CategoryRules::write(const std::optional<CategoryRecord> &category, const QString &nameText,
    const QString &iconText, const QDateTime &now)
{
    CategoryWrite write;
    write.create = !category.has_value();
    write.name = nameText.trimmed();
    const QString sentIcon = iconText.isEmpty() ? defaultIcon() : iconText;
    if (write.create) {
        // The id and createdAt both come from the same `now`, the id as milliseconds, such as
        // "c_1700000000000".
        write.id = QStringLiteral("c_") + QString::number(now.toMSecsSinceEpoch());
        write.icon = sentIcon;
        write.createdAt = IsoTime::toLocalIso(now);
    } else {
        write.id = category->id;
        // createdAt stays unset on an edit, which also keeps it out of the upload item below.
        write.icon = iconText;
    }
    write.uploadItem = OrderedJson::object();
    write.uploadItem["id"] = write.id.toStdString();
    write.uploadItem["name"] = write.name.toStdString();
    write.uploadItem["icon"] = sentIcon.toStdString();
    if (write.createdAt)
        write.uploadItem["createdAt"] = write.createdAt->toStdString();
    return write;
}
