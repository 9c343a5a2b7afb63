#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

class QLabel;
class QPushButton;

// "Split Nominal": the part of a bill of `total` paid now, typed on the
// keypad. Answers the amount once "Proses" was pressed on a valid entry.
class SplitNominalDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    SplitNominalDialog(QWidget *context, double total);

    double total() const { return m_total; }
    const QString &text() const { return m_text; }
    // The typed digits, as a confirmed keypad entry leaves them.
    void setText(const QString &text);
    double value() const;
    bool valid() const;
    std::optional<double> answer() const { return m_answer; }
    // "Proses": only while the entry is valid.
    void process();

private:
    void openKeypad();
    void redraw();

    double m_total;
    QString m_text;
    std::optional<double> m_answer;
    QPushButton *m_box = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_rest = nullptr;
    QPushButton *m_process = nullptr;
};
