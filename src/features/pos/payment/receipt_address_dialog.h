#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class QLineEdit;
class TextController;

// Asks where a digital receipt goes: a chat number through the on-screen
// keypad, or an e-mail address. "Kirim" with nothing entered keeps the
// dialog open; "Batal" and a tap outside give no answer.
class ReceiptAddressDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    enum class Kind {
        Chat,
        Mail,
    };

    ReceiptAddressDialog(QWidget *context, Kind kind, const QString &prefill);
    ~ReceiptAddressDialog() override;

    QString text() const;
    void setText(const QString &text);
    // The trimmed text once "Kirim" accepted it.
    std::optional<QString> answer() const { return m_answer; }
    void send();

private:
    Kind m_kind;
    TextController *m_controller = nullptr;
    QLineEdit *m_mailEdit = nullptr;
    std::optional<QString> m_answer;
};
