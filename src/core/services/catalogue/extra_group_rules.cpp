/*
 * Turns stored option groups into the texts and draft that the extras page works with, and turns
 * an edited draft back into the rows to store. initial() makes the draft, typedOption() makes the
 * options added to it, and write() produces the group, its options and its product links.
 * priceRefusal() belongs before typedOption(), and refusal() before write(), since neither later
 * step reports bad input itself.
 */
#include "services/catalogue/extra_group_rules.h"

#include "services/catalogue/catalogue_numbers.h"

#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/rupiah_input.h"

bool ExtraGroupRules::mayDelete(const std::optional<User> &user)
{
    return user && user->role.toLower() == QLatin1String("owner");
}

QStringList ExtraGroupRules::chips(const ExtraGroupRecord &group)
{
    QStringList chips;
    // A group without a stored mode also lands on "Pilih Satu", in line with the "single" that
    // initial() falls back to.
    chips << (group.selectionMode == QStringLiteral("multiple") ? QStringLiteral("Banyak Pilihan")
                                                                : QStringLiteral("Pilih Satu"));
    if (group.isRequired)
        chips << QStringLiteral("Wajib");
    chips << QString::number(group.options.size()) + QStringLiteral(" opsi");
    return chips;
}

QString ExtraGroupRules::optionText(const ExtraOptionRecord &option)
{
    if (option.price > 0)
        return option.name + QStringLiteral(" +") + CurrencyFormatter::formatCompact(option.price);
    return option.name;
}

ExtraGroupRules::Draft ExtraGroupRules::initial(const std::optional<ExtraGroupRecord> &group)
{
    Draft draft;
    if (!group)
        return draft;
    draft.name = group->name;
    draft.selectionMode = group->selectionMode.value_or(QStringLiteral("single"));
    draft.isRequired = group->isRequired;
    draft.options = group->options;
    // Repeated links are dropped and the first position kept: a, b, a becomes a, b. write() makes
    // one link row per entry, so a repeat here would be stored as two links to the same product.
    for (const QString &id : group->linkedProductIds) {
        if (!draft.linkedProductIds.contains(id))
            draft.linkedProductIds.append(id);
    }
    return draft;
}

std::optional<ExtraOptionRecord> ExtraGroupRules::typedOption(const QString &name, const QString &priceText)
{
    if (name.isEmpty())
        return std::nullopt;
    ExtraOptionRecord option;
    option.name = name;
    // Text that does not parse gives 0 just as blank text does, so only priceRefusal() can tell
    // the two apart.
    option.price = RupiahInput::parse(priceText).value_or(0);
    return option;
}

std::optional<QString> ExtraGroupRules::priceRefusal(const QString &priceText)
{
    return CatalogueNumbers::amountRefusal(priceText, QStringLiteral("Harga tambahan"));
}

std::optional<QString> ExtraGroupRules::refusal(const Draft &draft)
{
    if (draft.name.trimmed().isEmpty())
        return QString::fromUtf8(kNameRequired);
    return std::nullopt;
}

ExtraGroupWrite ExtraGroupRules::write(
    const std::optional<ExtraGroupRecord> &group, const Draft &draft, const QDateTime &now, UniqueMicros &micros)
{
    ExtraGroupWrite write;
    write.create = !group;
    write.id = group ? group->id : QStringLiteral("eg_") + QString::number(now.toMSecsSinceEpoch());
    write.name = draft.name.trimmed();
    write.selectionMode = draft.selectionMode;
    write.isRequired = draft.isRequired;
    write.now = IsoTime::toLocalIso(now);
    // Scaled to microseconds, the unit that `micros` hands out. Options and links draw from the
    // same counter with the same start value, so their uniqueness rests on the counter and not on
    // the clock.
    const qint64 nowMicros = now.toMSecsSinceEpoch() * 1000;
    for (const ExtraOptionRecord &option : draft.options) {
        ExtraGroupWrite::Option &written = write.options.emplaceBack();
        // A stored option keeps its id when its group is edited. An option gets a fresh id when it
        // has none or when the group itself is new, even if the draft option carries one.
        written.isNew = !option.id || write.create;
        written.id = written.isNew ? QStringLiteral("ex_") + QString::number(micros.next(nowMicros)) : *option.id;
        written.name = option.name;
        written.price = option.price;
    }
    for (const QString &productId : draft.linkedProductIds) {
        write.links.append(ExtraGroupWrite::Link {
            QStringLiteral("peg_") + QString::number(micros.next(nowMicros)) + QLatin1Char('_') + productId,
            productId });
    }
    return write;
}
