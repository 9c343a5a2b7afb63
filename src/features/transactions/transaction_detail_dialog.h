#pragma once

#include "models/transaction.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>

class QVBoxLayout;
class QWidget;

// One stored sale as it was handed in, never read again: its rows, lines,
// totals and payments, a red box for a voided sale and an amber one for a
// refunded sale, and its actions. "Kirim" opens the send sheet over it;
// "Cetak" and "Refund" close it first and then run. A tap outside closes it.
class TransactionDetailDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 480;
    static constexpr qreal kMaxHeightShare = 0.85;

    struct Options
    {
        // The order engine's tax name when the dialog opens.
        QString taxName = QStringLiteral("Pajak");
        // A completed sale offers "Refund" to anyone signed in but a waiter.
        bool mayOfferRefund = false;
        std::function<void(const Transaction &)> send;
        std::function<void(const Transaction &)> reprint;
        std::function<void(const Transaction &)> refund;
    };

    TransactionDetailDialog(QWidget *context, Transaction sale, Options options);

    // "Order" for an empty type, the known labels, else the first letter upper-cased.
    static QString typeLabel(const QString &orderType);

    const Transaction &sale() const { return m_sale; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *row(const QString &label, const QString &value, const QString &name) const;
    QWidget *actionCell(const QString &name, const QString &label, const QString &glyph, const QColor &color,
        std::function<void()> action);

    Transaction m_sale;
    Options m_options;
    QWidget *m_cardWidget = nullptr;
};
