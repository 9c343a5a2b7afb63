#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class AmountKeypad;
class QLabel;

// The "Custom" keypad of the cash tender: up to 12 digits of the amount
// received, shown grouped in rupiah, typed on the pad or the keyboard ("."
// and "," as a rupiah field reads them; a slip shows as typed, with its
// reason). It edits its own copy until the check key (or Enter) confirms
// it, which hands out only a text that reads as a whole amount; a tap
// outside leaves the tender as it was.
class CashCalcDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    static constexpr int kMaxDigits = 12;

    CashCalcDialog(QWidget *context, const QString &initialText);

    QString text() const { return m_text; }
    // The amount in plain digits once the check key was pressed, possibly empty.
    std::optional<QString> answer() const { return m_answer; }
    // What the pad says above its keys: the slip in its text, or why OK
    // refused the text; empty otherwise.
    QString refusal() const;

    // A key of the pad: a digit, "000", backspace, or a character typed on a keyboard.
    void pressKey(const QString &key);
    void pressDigit(QChar digit);
    void pressBackspace();

private:
    void confirm();
    void redraw();

    QString m_text;
    std::optional<QString> m_answer;
    QLabel *m_display = nullptr;
    AmountKeypad *m_pad = nullptr;
};
