#include "services/catalogue/extra_group_rules.h"

#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/row_value.h"
#include "utils/rupiah_input.h"

bool ExtraGroupRules::mayDelete(const std::optional<User> &user)
{
    return user && user->role.toLower() == QLatin1String("owner");
}

QStringList ExtraGroupRules::chips(const QVariantMap &group)
{
    QStringList chips;
    chips << (group.value(QStringLiteral("selectionMode")).toString() == QLatin1String("multiple")
            ? QStringLiteral("Banyak Pilihan")
            : QStringLiteral("Pilih Satu"));
    if (RowValue::number(group, QStringLiteral("isRequired")).value_or(0) == 1)
        chips << QStringLiteral("Wajib");
    chips << QString::number(group.value(QStringLiteral("extras")).toList().size()) + QStringLiteral(" opsi");
    return chips;
}

QString ExtraGroupRules::optionText(const QVariantMap &option)
{
    const QString name = RowValue::text(option, QStringLiteral("name")).value_or(QString());
    const double price = RowValue::number(option, QStringLiteral("price")).value_or(0);
    if (price > 0)
        return name + QStringLiteral(" +") + CurrencyFormatter::formatCompact(price);
    return name;
}

ExtraGroupRules::Draft ExtraGroupRules::initial(const std::optional<QVariantMap> &group)
{
    Draft draft;
    if (!group)
        return draft;
    draft.name = RowValue::text(*group, QStringLiteral("name")).value_or(QString());
    draft.selectionMode = RowValue::text(*group, QStringLiteral("selectionMode")).value_or(QStringLiteral("single"));
    draft.isRequired = RowValue::number(*group, QStringLiteral("isRequired")).value_or(0) == 1;
    for (const QVariant &option : group->value(QStringLiteral("extras")).toList())
        draft.options.append(option.toMap());
    for (const QString &id : group->value(QStringLiteral("linkedProductIds")).toStringList()) {
        if (!draft.linkedProductIds.contains(id))
            draft.linkedProductIds.append(id);
    }
    return draft;
}

std::optional<QVariantMap> ExtraGroupRules::typedOption(const QString &name, const QString &priceText)
{
    if (name.isEmpty())
        return std::nullopt;
    return QVariantMap { { QStringLiteral("name"), name },
        { QStringLiteral("price"), RupiahInput::parse(priceText).value_or(0) } };
}

std::optional<QString> ExtraGroupRules::refusal(const Draft &draft)
{
    if (draft.name.trimmed().isEmpty())
        return QString::fromUtf8(kNameRequired);
    return std::nullopt;
}

ExtraGroupWrite ExtraGroupRules::write(
    const std::optional<QVariantMap> &group, const Draft &draft, const QDateTime &now, UniqueMicros &micros)
{
    ExtraGroupWrite write;
    write.create = !group;
    write.id = group ? RowValue::text(*group, QStringLiteral("id")).value_or(QString())
                     : QStringLiteral("eg_") + QString::number(now.toMSecsSinceEpoch());
    write.name = draft.name.trimmed();
    write.selectionMode = draft.selectionMode;
    write.isRequired = draft.isRequired;
    write.now = IsoTime::toLocalIso(now);
    const qint64 nowMicros = now.toMSecsSinceEpoch() * 1000;
    for (const QVariantMap &option : draft.options) {
        ExtraGroupWrite::Option &written = write.options.emplaceBack();
        const std::optional<QString> storedId = RowValue::text(option, QStringLiteral("id"));
        written.isNew = !storedId || write.create;
        written.id = written.isNew ? QStringLiteral("ex_") + QString::number(micros.next(nowMicros)) : *storedId;
        written.name = RowValue::text(option, QStringLiteral("name")).value_or(QString());
        written.price = RowValue::number(option, QStringLiteral("price")).value_or(0);
    }
    for (const QString &productId : draft.linkedProductIds) {
        write.links.append(ExtraGroupWrite::Link {
            QStringLiteral("peg_") + QString::number(micros.next(nowMicros)) + QLatin1Char('_') + productId,
            productId });
    }
    return write;
}
