#pragma once

#include <QPushButton>

// One key of the on-screen pads. Keys never take the keyboard focus, so a
// hardware keyboard cannot press them.
class KeypadKey : public QPushButton
{
    Q_OBJECT
public:
    enum class Kind {
        Digit, // keypad digit: light grey, thin border, 20 pt
        Backspace, // keypad backspace: pale red with a red icon
        Ok, // keypad OK: primary colour with a white check mark
        PinDigit, // PIN pad digit: light grey tile, 18 pt
        PinBackspace, // PIN pad "⌫": pale rose tile with a red icon
    };

    KeypadKey(Kind kind, const QString &text, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
