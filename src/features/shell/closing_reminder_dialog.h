#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

// "Waktunya Tutup Kasir": raised by the closing-hour checker once the open
// shift's business day is over. Only its two buttons close it.
class ClosingReminderDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    ClosingReminderDialog(const QString &message, QWidget *context);

Q_SIGNALS:
    void postponeChosen();
    void closeNowChosen();
};
