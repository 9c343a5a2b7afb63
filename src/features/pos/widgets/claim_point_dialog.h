#pragma once

#include "models/redeem_rule_record.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// "Tukar Poin": the redeem rules of today by type, each greyed and locked
// while the customer's balance is short of its cost. A tap on an enabled
// rule closes the dialog with that rule.
class ClaimPointDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    ClaimPointDialog(QWidget *context, QList<RedeemRuleRecord> rules, int customerPoints, QString customerName);

    QString selectedType() const { return m_selectedType; }
    void selectType(const QString &type);
    // The rules listed under the selected tab, in the given order.
    QList<RedeemRuleRecord> shownRules() const;
    // A tap on a listed rule; a locked one does nothing.
    void tapRule(int shownIndex);
    bool isRuleEnabled(const RedeemRuleRecord &rule) const;
    std::optional<RedeemRuleRecord> chosen() const { return m_chosen; }
    QPushButton *tabButton(const QString &type) const;

private:
    QPushButton *buildTabButton(const QString &label, const QString &type, int count);
    QPushButton *buildRuleItem(const RedeemRuleRecord &rule, int shownIndex);
    void redraw();

    QList<RedeemRuleRecord> m_rules;
    int m_customerPoints;
    QString m_selectedType;
    std::optional<RedeemRuleRecord> m_chosen;
    QPushButton *m_paymentTab = nullptr;
    QPushButton *m_freeTab = nullptr;
    QVBoxLayout *m_list = nullptr;
};
