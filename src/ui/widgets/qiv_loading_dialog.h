#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

class QLabel;

// The blocking waiting card: a spinner and a message. Neither a tap on the
// barrier nor the back key closes it; only its caller does, with finish().
class QivLoadingDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    QivLoadingDialog(QWidget *context, const QString &message);

    QString message() const { return m_message; }
    // For work that reports its steps while the card stays up.
    void setMessage(const QString &message);

public Q_SLOTS:
    // Closes the card and deletes it once control returns to the event loop.
    void finish();

private:
    QString m_message;
    QLabel *m_label = nullptr;
};
