#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class PinNumpadInput;
class TextController;

// A PIN pad in a modal card: title, close button, optional subtitle and the
// 4-digit pad. It closes with the PIN as soon as the fourth digit is entered.
class PinNumpadDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    PinNumpadDialog(
        QWidget *context, const QString &title, const QString &subtitle = {}, const QString &errorText = {});

    std::optional<QString> answer() const { return m_answer; }
    PinNumpadInput *pad() const { return m_pad; }

private:
    TextController *m_controller = nullptr;
    PinNumpadInput *m_pad = nullptr;
    std::optional<QString> m_answer;
};

// The entered PIN, or no value when the dialog was closed without one.
std::optional<QString> showPinNumpadDialog(
    QWidget *context, const QString &title, const QString &subtitle = {}, const QString &errorText = {});
