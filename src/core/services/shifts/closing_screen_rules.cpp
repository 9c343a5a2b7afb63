/*
 * Works out the closing screen's texts, the employee whose PIN is asked and the cut of the product
 * list from the arguments alone, keeping no state between calls.
 */
#include "services/shifts/closing_screen_rules.h"

#include "utils/currency_formatter.h"
#include "utils/rupiah_input.h"

namespace ClosingScreenRules {

Difference differenceKind(double difference)
{
    if (difference > 0)
        return Difference::Over;
    if (difference < 0)
        return Difference::Short;
    return Difference::Even;
}

QString differenceLabel(double difference)
{
    switch (differenceKind(difference)) {
    case Difference::Over:
        return QStringLiteral("Selisih (Lebih)");
    case Difference::Short:
        return QStringLiteral("Selisih (Kurang)");
    case Difference::Even:
        break;
    }
    return QStringLiteral("Selisih");
}

QString differenceText(double difference)
{
    const QString amount = CurrencyFormatter::format(difference);
    // Tests the sign itself instead of asking differenceKind, so a change to what counts as over
    // has to reach both.
    return difference > 0 ? QLatin1Char('+') + amount : amount;
}

double countedAmount(const QString &typed)
{
    return RupiahInput::parse(typed).value_or(0);
}

QString countConfirmation(double counted)
{
    return QStringLiteral("Kas fisik yang akan dicatat: %1.\n\nPastikan sama dengan uang di laci. Setelah disimpan, "
                          "jumlah ini tidak dapat diubah.")
        .arg(CurrencyFormatter::format(counted));
}

std::optional<User> shiftUser(
    const QList<User> &users, const std::optional<QString> &shiftUserId, const std::optional<User> &signedIn)
{
    const std::optional<QString> id
        = shiftUserId ? shiftUserId : (signedIn ? std::optional(signedIn->id) : std::nullopt);
    // The signed-in user is looked up by id too, so the staff list's record is returned in place
    // of the signedIn copy when it has one.
    if (id) {
        for (const User &user : users) {
            if (user.id == *id)
                return user;
        }
    }
    return signedIn;
}

QList<ClosingFigures::Product> shownProducts(const QList<ClosingFigures::Product> &products)
{
    return products.mid(0, kProductLines);
}

int moreProducts(const QList<ClosingFigures::Product> &products)
{
    // With 13 products 10 are shown and 3 remain; with 7 the difference is -3 and becomes 0.
    return qMax(0, int(products.size()) - kProductLines);
}

} // namespace ClosingScreenRules
