#pragma once

#include "services/shifts/shift_history_rules.h"
#include "ui/widgets/qiv_modal_barrier.h"

class QBoxLayout;
class QCheckBox;
class QFrame;
class QPushButton;

// "Laporan Shift": a stored shift's figures beside its sales recomputed
// when the dialog opens, and the options of a reprint of its report.
class ShiftDetailDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr qreal kMaxHeight = 0.85;
    // Wider inside than this: the two panels stand side by side.
    static constexpr int kSideBySideAbove = 500;

    ShiftDetailDialog(QWidget *context, const ShiftRecord &shift, const ShiftHistoryRules::Breakdown &breakdown);

    ShiftHistoryRules::ReprintOptions options() const;

Q_SIGNALS:
    void reprintRequested(const ShiftRecord &shift, const ShiftHistoryRules::ReprintOptions &options);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *summaryPanel(const ShiftHistoryRules::Breakdown &breakdown);
    QWidget *optionsPanel();
    void arrange();

    ShiftRecord m_shift;
    QFrame *m_card = nullptr;
    QBoxLayout *m_panels = nullptr;
    QFrame *m_rule = nullptr;
    QCheckBox *m_products = nullptr;
    QCheckBox *m_extras = nullptr;
    QCheckBox *m_cashOut = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_reprint = nullptr;
};
