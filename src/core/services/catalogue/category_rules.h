#pragma once

#include "models/category_record.h"
#include "models/category_write.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

// The rules of the category page: its icons, the check of a save and what
// a save stores and sends.
class CategoryRules
{
public:
    // The icon of a category that has none, on the list, in the form and
    // in the upload.
    static QString defaultIcon();
    // The palette of the form, in the order it is offered.
    static QStringList palette();
    // The list shows the stored icon, the box for none, nothing for "".
    static QString listIcon(const CategoryRecord &category);
    // The icon field's first text: the stored icon, the box for a new
    // category or one without an icon.
    static QString formIcon(const std::optional<CategoryRecord> &category);

    static std::optional<QString> refusal(const QString &nameText);
    // An edit stores the icon exactly as typed, also "", while the cloud
    // always gets an icon; a new category is stored and sent alike.
    static CategoryWrite write(const std::optional<CategoryRecord> &category, const QString &nameText,
        const QString &iconText, const QDateTime &now);
};
