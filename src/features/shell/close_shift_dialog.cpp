/*
 * Wraps one CloseShiftScreen in a modal card and turns the screen's finished signal into an
 * accepted dialog result.
 */
#include "features/shell/close_shift_dialog.h"

CloseShiftDialog::CloseShiftDialog(QWidget *context, CloseShiftScreen::Collaborators collaborators)
    : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("closeShiftDialog"));
    setBarrierDismissible(false);
    setBackDismissible(false);
    setSideMargin(24);
    setMaxCardWidth(CloseShiftScreen::kDialogMaxWidth);
    // The true here selects the dialog form; MainShell passes false for the full-page one.
    m_screen = new CloseShiftScreen(true, std::move(collaborators));
    connect(m_screen, &CloseShiftScreen::finished, this, [this] { done(QDialog::Accepted); });
    setCard(m_screen);
}
