#include "features/shell/close_shift_dialog.h"

#include "features/cash_register/close_shift_screen.h"

CloseShiftDialog::CloseShiftDialog(QWidget *context) : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("closeShiftDialog"));
    setBarrierDismissible(false);
    setSideMargin(24);
    setMaxCardWidth(QWIDGETSIZE_MAX);
    m_screen = new CloseShiftScreen(true);
    m_screen->setAttribute(Qt::WA_TranslucentBackground);
    connect(m_screen, &CloseShiftScreen::finished, this, [this] { done(QDialog::Accepted); });
    setCard(m_screen);
}
