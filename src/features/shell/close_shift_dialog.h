#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

class CloseShiftScreen;

// Holds the shift-closing screen in its dialog form; a tap outside does not
// close it, the screen closes it once the shift is closed.
class CloseShiftDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    explicit CloseShiftDialog(QWidget *context);

    CloseShiftScreen *screen() const { return m_screen; }

private:
    CloseShiftScreen *m_screen = nullptr;
};
