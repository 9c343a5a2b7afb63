#pragma once

#include "models/order.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

class MultiPrinterManager;
class QLabel;
class QPushButton;
class QivCheckBox;

// "Cetak Ulang ke Dapur/Bar": picks lines of a held order and sends them
// again, marked [COPY], to every kitchen, bar and checker printer through
// the print queue. The held order itself does not change. Its outcome is
// the notice it leaves on the window when it closes.
class ReprintStationsDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    ReprintStationsDialog(QWidget *context, Order order, MultiPrinterManager &printers);

    const QSet<QString> &selected() const { return m_selected; }
    bool isSending() const { return m_sending; }
    QPushButton *printButton() const { return m_print; }

    void toggleAll();
    void toggleLine(const QString &lineId);
    // The print button's step; the dialog closes with its notice, or stays
    // open with its selection after an error.
    QCoro::Task<void> doReprint();

    // "2x Nasi", "1.5x Teh".
    static QString lineTitle(const OrderItem &item);

private:
    void refresh();
    static QCoro::Task<void> runReprint(QPointer<ReprintStationsDialog> self);

    Order m_order;
    MultiPrinterManager &m_printers;
    QSet<QString> m_selected;
    bool m_sending = false;
    QivCheckBox *m_all = nullptr;
    QList<QivCheckBox *> m_lines;
    QPushButton *m_print = nullptr;
    QPointer<QWidget> m_context;
};
