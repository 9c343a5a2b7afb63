/*
 * Creates a parentless white frame with a column layout inside it; the caller must give the frame
 * an owner.
 */
#include "ui/widgets/dialog_card.h"

#include <QFrame>
#include <QVBoxLayout>

DialogCard DialogCard::make(const QString &objectName, int radius, int bottomMargin)
{
    DialogCard card;
    card.frame = new QFrame;
    card.frame->setObjectName(objectName);
    // The name selector keeps the background and corners off nested frames and labels.
    card.frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border-radius: %2px; }").arg(objectName).arg(radius));
    card.column = new QVBoxLayout(card.frame);
    card.column->setContentsMargins(20, 18, 20, bottomMargin);
    card.column->setSpacing(10);
    return card;
}
