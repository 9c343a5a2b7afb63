#pragma once

#include "services/pos/keypad_rules.h"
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
    // A telephone number takes digits alone; an amount takes "." and "," as
    // a rupiah field reads them, and OK hands it out only once it reads as
    // a whole amount.
    KeypadRules::Pad pad = KeypadRules::Pad::Digits;
};

// The on-screen keypad for numbers: the till's one pad layout (digits, "000",
// backspace) and OK; a keyboard types on it too, Enter confirms, and a
// character no key of the pad types shows in the text with its reason and
// keeps OK from handing it out. It takes no sign or clear-all.
class NumericKeypadDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    NumericKeypadDialog(QWidget *context, const QString &title, const NumericKeypadOptions &options = {});

    QString text() const { return m_text; }
    // The typed text once OK was pressed (an amount's in plain digits,
    // KeypadRules::answer); no value for any other way of closing.
    std::optional<QString> answer() const { return m_answer; }
    // What the pad says above its keys: the slip in its text, or why OK
    // refused the text; empty otherwise.
    QString refusal() const;

    // A key of the pad: a digit, "000", backspace, or a character typed on
    // a keyboard (which the pad shows and, when no key of it, refuses).
    void pressKey(const QString &key);

private:
    void confirm();
    void redraw();

    QString m_text;
    int m_maxLength;
    KeypadRules::Pad m_pad;
    std::optional<QString> m_answer;
    QLabel *m_display = nullptr;
    AmountKeypad *m_keys = nullptr;
};

// Modal keypad over `context`'s window; see NumericKeypadDialog::answer().
std::optional<QString> showNumericKeypadDialog(
    QWidget *context, const QString &title, const NumericKeypadOptions &options = {});
