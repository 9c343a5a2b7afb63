#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class QLineEdit;

// Asks for a name under which the owner recognises this till in the cloud's
// device list. A tap outside does not close it.
class DeviceNameDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    DeviceNameDialog(QWidget *context, const QString &suggestedName);

    // The trimmed name after "Simpan" (possibly empty); none after "Lewati".
    std::optional<QString> answer() const { return m_answer; }
    QLineEdit *nameField() const { return m_field; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
    std::optional<QString> m_answer;
};
