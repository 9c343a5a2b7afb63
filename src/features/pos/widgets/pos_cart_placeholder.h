#pragma once

#include "models/order.h"

#include <QWidget>

#include <optional>

class QLabel;

// Holds the places of the cart column, the narrow cart view, the order
// footer and the header cart actions until the cart itself is built: it
// shows what the open order holds, so the catalogue can be used and checked
// on its own. The screen lays it out and feeds it the open order.
class PosCartPlaceholder : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { CartColumn, CartView, OrderFooter, HeaderActions };

    explicit PosCartPlaceholder(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setOrder(const std::optional<Order> &order);
    // The header actions drop their texts when compact.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    QString summaryText() const;

private:
    Kind m_kind;
    bool m_compact = false;
    QLabel *m_title = nullptr;
    QLabel *m_lines = nullptr;
    QLabel *m_total = nullptr;
};
