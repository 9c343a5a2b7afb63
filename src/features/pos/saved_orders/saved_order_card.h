#pragma once

#include "models/order.h"
#include "ui/widgets/qiv_theme.h"

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// One held order in the saved-orders list: type tile, name and total, then
// chips for the lock, the item count, the type, date, time and cashier.
// A locked order is drawn amber; the chosen one in its type's colour.
class SavedOrderCard : public QFrame
{
    Q_OBJECT

public:
    // What the card shows beside the order: the stored grand total and
    // line count, used when the rebuilt order gives nothing.
    struct Stored
    {
        double grandTotal = 0;
        int lineCount = 0;
    };

    SavedOrderCard(const Order &order, bool chosen, Stored stored, QWidget *parent = nullptr);

    QString orderId() const { return m_orderId; }

    // The order type's label, emoji icon and colour on the list.
    static QString typeLabel(const Order &order);
    static QString typeIcon(const QString &orderType);
    static QColor typeColor(const QString &orderType);
    static bool isLocked(const Order &order) { return order.voidApprovalPending || order.splitPaymentPending; }
    // The amount shown for an order: its computed total, else the stored one.
    static double shownTotal(const Order &order, double storedTotal);
    // A small rounded box in a tint of `color` with the icon and the text.
    static QLabel *infoChip(const QString &icon, const QString &text, const QColor &color, QWidget *parent);

    static QColor amber() { return QivTheme::amberStrong(); }
    static QColor amberTint() { return QivTheme::amberTint(); }

Q_SIGNALS:
    void tapped(const QString &orderId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_orderId;
};
