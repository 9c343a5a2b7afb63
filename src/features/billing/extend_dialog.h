#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class QLabel;
class QPushButton;

// Asks how many minutes to add to a package, with the price of the addition.
class ExtendDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    ExtendDialog(QWidget *context, double hourlyRate);

    int minutes() const { return m_minutes; }
    // The minutes after "Perpanjang"; none after "Batal" or any other close.
    std::optional<int> answer() const { return m_answer; }
    QLabel *minutesLabel() const { return m_minutesText; }
    QLabel *priceLabel() const { return m_price; }
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    void step(int delta);
    void redraw();

    double m_hourlyRate = 0;
    int m_minutes = 60;
    std::optional<int> m_answer;
    QLabel *m_minutesText = nullptr;
    QLabel *m_price = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};
