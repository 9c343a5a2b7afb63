/*
 * Shows an open order as plain labels in one of four looks, chosen once by the kind given to the
 * constructor. The constructor creates the same three labels for each kind and hides those a look
 * does not use, so setOrder can write to them without null checks. setOrder replaces the whole
 * text on each call and keeps no copy of the order.
 */
#include "features/pos/widgets/pos_cart_placeholder.h"

#include "services/pos/catalogue_rules.h"
#include "utils/currency_formatter.h"

#include <QLabel>
#include <QVBoxLayout>

PosCartPlaceholder::PosCartPlaceholder(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    // Indexed by the enum's value, so the entries must stay in the order in which Kind declares
    // its members, and a new kind needs a name here.
    static const char *const names[] = { "posCartColumn", "posCartView", "posOrderFooter", "posHeaderCartActions" };
    setObjectName(QString::fromLatin1(names[int(kind)]));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_lines = new QLabel(this);
    m_total = new QLabel(this);
    m_lines->setWordWrap(true);
    m_lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    switch (kind) {
    case Kind::CartColumn:
    case Kind::CartView:
        setStyleSheet(QStringLiteral("#%1 { background: white; border-left: 1px solid #E5E7EB; }"
                                     "QLabel { color: #1A1A2E; font-size: 13px; }")
                          .arg(objectName()));
        m_title->setText(QStringLiteral("Keranjang"));
        m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        m_total->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #6D28D9;"));
        layout->addWidget(m_title);
        layout->addWidget(m_lines, 1);
        layout->addWidget(m_total);
        break;
    case Kind::OrderFooter:
        setStyleSheet(QStringLiteral("#posOrderFooter { background: white; border-top: 1px solid #E5E7EB; }"
                                     "QLabel { font-size: 14px; font-weight: 700; color: #1A1A2E; }"));
        setFixedHeight(56);
        m_lines->hide();
        m_title->hide();
        layout->addWidget(m_total, 0, Qt::AlignVCenter | Qt::AlignRight);
        break;
    case Kind::HeaderActions:
        layout->setContentsMargins(0, 0, 0, 0);
        m_lines->hide();
        m_total->hide();
        m_title->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: 600;"));
        layout->addWidget(m_title);
        break;
    }
    // Comes last because it writes to the labels created above; it puts in the empty-cart texts.
    setOrder(std::nullopt);
}

void PosCartPlaceholder::setCompact(bool compact)
{
    m_compact = compact;
    // Limited to the header actions: for the other kinds, passing no order would wipe the lines
    // and total on show.
    if (m_kind == Kind::HeaderActions)
        setOrder(std::nullopt);
}

void PosCartPlaceholder::setOrder(const std::optional<Order> &order)
{
    if (m_kind == Kind::HeaderActions) {
        m_title->clear();
        return;
    }
    QStringList lines;
    if (order) {
        for (const OrderItem &item : order->items)
            lines << CatalogueRules::quantityText(item.quantity) + QStringLiteral(" × ") + item.product.name;
    }
    // No order and an order without items read the same here.
    m_lines->setText(lines.isEmpty() ? QStringLiteral("Keranjang kosong") : lines.join(QLatin1Char('\n')));
    m_total->setText(QStringLiteral("Total ") + CurrencyFormatter::format(order ? order->grandTotal() : 0));
}

// Reads the text back from the label, so it also works in the footer, where that label is hidden.
// For the header actions it is empty, as setOrder returns before writing lines.
QString PosCartPlaceholder::summaryText() const
{
    return m_lines->text();
}
