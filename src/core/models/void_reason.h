#pragma once

#include <QList>
#include <QString>

// A reason offered by the void dialogs, shown as a chip "icon label".
struct VoidReason
{
    QString id;
    QString label;
    QString icon;

    QString chipText() const { return icon + QLatin1Char(' ') + label; }

    // Clearing a whole recalled order: a sold-out dish is a reason there.
    static QList<VoidReason> wholeOrderReasons();
    // A line of the cart or a held order: the guest may have left.
    static QList<VoidReason> lineReasons();
    // A refund of a paid sale: the guest complains or the dish was spoilt.
    static QList<VoidReason> refundReasons();
    // What travels with a void: the note as typed when there is one, else
    // the chosen reason's id.
    static QString reasonText(const QString &note, const QString &selectedReasonId);
};
