#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>

class QLabel;

// The custom opening-cash keypad, a sheet at the bottom of the window. Keys
// change the amount at once; closing the sheet in any way keeps it.
class CashKeypadSheet : public QivModalBarrier
{
    Q_OBJECT
public:
    using KeyHandler = std::function<void(const QString &key)>;
    using AmountText = std::function<QString()>;

    CashKeypadSheet(QWidget *context, KeyHandler onKey, AmountText amount);

    QString displayedAmount() const;
    void redraw();

private:
    KeyHandler m_onKey;
    AmountText m_amount;
    QLabel *m_display = nullptr;
};
