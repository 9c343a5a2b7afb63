#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class TextController;

// "Kirim Struk Digital" for a held order: the customer's chat number
// through the on-screen keypad, filled from the customer's data when
// known. "Kirim" with an empty field keeps the dialog open; "Batal" and a
// tap outside give no answer.
class HeldReceiptDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    HeldReceiptDialog(QWidget *context, const QString &orderLine, const QString &phone);

    QString text() const;
    void setText(const QString &text);
    // The trimmed number once "Kirim" accepted it.
    std::optional<QString> answer() const { return m_answer; }
    void send();

    // "Order N", with " · name" when the order has a customer name.
    static QString orderLine(const QString &orderNumber, const std::optional<QString> &customerName);

private:
    TextController *m_controller = nullptr;
    std::optional<QString> m_answer;
};
