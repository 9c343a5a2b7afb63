#pragma once

#include "features/cash_register/close_shift_screen.h"
#include "ui/widgets/qiv_modal_barrier.h"

// Holds the shift-closing screen in its dialog form. Neither a tap outside,
// the back key nor a window close ends it: the screen closes it once the
// shift is closed, or through its "Batal" when no blind count was asked for.
class CloseShiftDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    CloseShiftDialog(QWidget *context, CloseShiftScreen::Collaborators collaborators);

    CloseShiftScreen *screen() const { return m_screen; }

private:
    CloseShiftScreen *m_screen = nullptr;
};
