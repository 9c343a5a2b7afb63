#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>

class AmountKeypad;
class QLabel;

// The custom opening-cash keypad, a sheet at the bottom of the window. Keys
// change the amount at once; closing the sheet in any way keeps it. A slip
// typed on a keyboard shows in the amount with its reason.
class CashKeypadSheet : public QivModalBarrier
{
    Q_OBJECT
public:
    using KeyHandler = std::function<void(const QString &key)>;
    // The cash text as typed (OpeningCash).
    using CashText = std::function<QString()>;

    CashKeypadSheet(QWidget *context, KeyHandler onKey, CashText cashText);

    QString displayedAmount() const;
    // What the sheet says above its keys: the slip in the typed text; empty
    // when there is none.
    QString refusal() const;
    void redraw();

private:
    KeyHandler m_onKey;
    CashText m_cashText;
    QLabel *m_display = nullptr;
    AmountKeypad *m_pad = nullptr;
};
