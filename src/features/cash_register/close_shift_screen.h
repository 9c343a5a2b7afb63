#pragma once

#include <QWidget>

// Stands in for the shift-closing screen until it is built. The dialog form
// lives inside the shell's close-shift dialog and reports finished() once
// the shift is closed, so the dialog can close.
class CloseShiftScreen : public QWidget
{
    Q_OBJECT

public:
    explicit CloseShiftScreen(bool dialogForm, QWidget *parent = nullptr);

    bool isDialogForm() const { return m_dialogForm; }

Q_SIGNALS:
    void finished();

private:
    bool m_dialogForm;
};
