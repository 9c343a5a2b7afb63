#pragma once

#include "models/order.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

// The hold and pay buttons with the total and the item count: under the
// narrow cart ("SIMPAN" above "BAYAR", 56 or 100 px high) or under the wide
// catalogue ("SIMPAN ORDER" beside "BAYAR", 52 or 68 px high). Waiters get
// only the hold button; without lines everything is grey and inert.
class OrderActionBar : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { CartSummary, StickyFooter };

    explicit OrderActionBar(Kind kind, QWidget *parent = nullptr);

    void setState(const std::optional<Order> &order, bool waiter, bool compact);

    QPushButton *holdButton() const { return m_hold; }
    QPushButton *payButton() const { return m_pay; }
    QString totalText() const;
    QString countText() const;
    bool showsShortcut() const;

Q_SIGNALS:
    void holdRequested();
    void payRequested();

private:
    Kind m_kind;
    QBoxLayout *m_layout = nullptr;
    QPushButton *m_hold = nullptr;
    QLabel *m_shortcut = nullptr;
    QPushButton *m_pay = nullptr;
    QLabel *m_separator = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_count = nullptr;
};
