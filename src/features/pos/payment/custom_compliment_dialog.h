#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class QLabel;
class QPushButton;

// "Custom Kompliment": a percentage of the bill or a rupiah amount, typed on
// the shared keypad. It always opens in percent mode with nothing typed.
class CustomComplimentDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    CustomComplimentDialog(QWidget *context, double grandTotal);

    bool percentMode() const { return m_percentMode; }
    double value() const { return m_value; }
    // The compliment in rupiah once "Terapkan" was pressed.
    std::optional<double> answer() const { return m_answer; }

    void setPercentMode(bool percent);
    void setValue(double value);

private:
    void editValue();
    void redraw();

    double m_grandTotal = 0;
    bool m_percentMode = true;
    double m_value = 0;
    std::optional<double> m_answer;
    QPushButton *m_percentButton = nullptr;
    QPushButton *m_rupiahButton = nullptr;
    QPushButton *m_valueBox = nullptr;
    QLabel *m_equals = nullptr;
    QPushButton *m_apply = nullptr;
};
