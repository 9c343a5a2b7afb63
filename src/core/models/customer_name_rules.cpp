#include "models/customer_name_rules.h"

#include <QStringList>

namespace {

// The openings of the notes the table operations and the remainder of a split
// bill append to a name; each note runs to its closing bracket.
const QStringList &noteOpenings()
{
    static const QStringList openings = { QStringLiteral("[Pindah dari "), QStringLiteral("[Digabung dari "),
        QStringLiteral("[Gabung dengan "), QStringLiteral("[Pisah dari "), QStringLiteral("[Sebagian dipindah ke "),
        QStringLiteral("[Sisa dari split nominal ") };
    return openings;
}

// Converting a table to a free table writes this, with the label in brackets
// after it when one was given.
const QString kConvertedNote = QStringLiteral("Dipindah dari meja");

} // namespace

std::optional<QString> CustomerNameRules::shownName(const std::optional<QString> &customerName)
{
    if (!customerName)
        return std::nullopt;
    QString name = *customerName;
    for (const QString &opening : noteOpenings()) {
        for (qsizetype at = name.indexOf(opening); at >= 0; at = name.indexOf(opening, at)) {
            const qsizetype close = name.indexOf(QLatin1Char(']'), at + opening.size());
            // An opening never closed is not one of these notes; keep it as typed.
            if (close < 0)
                break;
            name.remove(at, close - at + 1);
        }
    }
    for (qsizetype at = name.indexOf(kConvertedNote); at >= 0; at = name.indexOf(kConvertedNote, at)) {
        qsizetype end = at + kConvertedNote.size();
        if (name.mid(end).startsWith(QStringLiteral(" ["))) {
            const qsizetype close = name.indexOf(QLatin1Char(']'), end + 2);
            if (close >= 0)
                end = close + 1;
        }
        name.remove(at, end - at);
    }
    name = name.simplified();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
