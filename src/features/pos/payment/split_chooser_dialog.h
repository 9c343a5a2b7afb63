#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

class QPushButton;

// "Split Pembayaran": the two ways of splitting a bill, side by side. Closing
// it, by its button or a tap outside, chooses nothing.
class SplitChooserDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    enum class Choice { None, Nominal, Product };

    explicit SplitChooserDialog(QWidget *context);
    Choice choice() const { return m_choice; }
    void choose(Choice choice);

private:
    QPushButton *makeCard(const QString &name, int shape, const QString &title, const QString &subtitle, Choice choice);

    Choice m_choice = Choice::None;
};
