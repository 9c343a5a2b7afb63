#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class AmountKeypad;
class QLabel;

struct NumericKeypadOptions
{
    QString initialValue;
    int maxLength = 15;
    std::optional<QString> subtitle;
    // False also hides the close button; the back key still closes the keypad.
    bool barrierDismissible = true;
};

// The on-screen keypad for numbers: the till's one pad layout (digits, "000",
// backspace) and OK; a keyboard's digits, Backspace and Enter work too. It
// takes no decimal point, sign or clear-all.
class NumericKeypadDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    NumericKeypadDialog(QWidget *context, const QString &title, const NumericKeypadOptions &options = {});

    QString text() const { return m_text; }
    // The typed text once OK was pressed; no value for any other way of closing.
    std::optional<QString> answer() const { return m_answer; }

    // A key of the pad: a digit, "000" or backspace.
    void pressKey(const QString &key);

private:
    void pressBackspace();
    void confirm();
    void redraw();

    QString m_text;
    int m_maxLength;
    std::optional<QString> m_answer;
    QLabel *m_display = nullptr;
    AmountKeypad *m_pad = nullptr;
};

// Modal keypad over `context`'s window; see NumericKeypadDialog::answer().
std::optional<QString> showNumericKeypadDialog(
    QWidget *context, const QString &title, const NumericKeypadOptions &options = {});
