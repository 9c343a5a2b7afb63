/*
 * Draws one cart line and turns mouse input on it into signals carrying the item. The visible part
 * is a child widget, m_content, which slides left over the card during a drag and uncovers a
 * delete background painted by the card itself. Press, move and release share m_pressX, m_dragged
 * and m_offset, and the release decides between removal, tap and nothing. The plus and minus
 * buttons take their own clicks, so these don't start a drag.
 */
#include "features/pos/widgets/cart_line_card.h"

#include "features/pos/widgets/pos_icons.h"
#include "services/pos/cart_rules.h"
#include "services/pos/catalogue_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *cartStepButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(26, 26);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @primaryFill; color: @primary; border: none;"
                                     " border-radius: 6px; font-size: 16px; font-weight: 700; padding: 0; }")));
    return button;
}

} // namespace

CartLineCard::CartLineCard(const OrderItem &item, bool packageChild, QWidget *parent) : QWidget(parent), m_item(item)
{
    setObjectName(QStringLiteral("cartLine_") + item.id);
    setCursor(Qt::PointingHandCursor);
    // Not put in a layout, because placeContent() has to move it freely during a drag.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("cartLineContent"));
    m_content->setAttribute(Qt::WA_StyledBackground);
    m_content->setStyleSheet(
        QivTheme::css(QStringLiteral("#cartLineContent { background: white; border: 1px solid @dividerSoft;"
                                     " border-radius: 10px; }"
                                     "QLabel { background: transparent; border: none; }")));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new QLabel(m_content);
    m_name->setObjectName(QStringLiteral("cartLineName"));
    QivTheme::setRole(m_name, QivTheme::Role::Title, QivTheme::FontSize::Md);
    m_name->setMinimumWidth(0);
    // Ignores the width of the text, so a long product name can't force the card wider than the
    // cart.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_name);
    m_detail = new QLabel(m_content);
    m_detail->setObjectName(QStringLiteral("cartLineDetail"));
    QivTheme::setRole(m_detail, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    m_detail->setWordWrap(true);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString detail = CartRules::detailText(item);
    m_detail->setText(detail);
    // Hidden when empty, so it takes no height or spacing.
    m_detail->setVisible(!detail.isEmpty());
    texts->addWidget(m_detail);
    first->addLayout(texts, 1);
    m_amount = new QLabel(m_content);
    m_amount->setObjectName(QStringLiteral("cartLineAmount"));
    QivTheme::setRole(m_amount, QivTheme::Role::Title, QivTheme::FontSize::Md);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    if (!packageChild)
        m_amount->setText(CurrencyFormatter::format(CartRules::lineAmount(item)));
    m_amount->setVisible(!packageChild);
    first->addWidget(m_amount, 0, Qt::AlignTop);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    m_minus = cartStepButton(QStringLiteral("−"), QStringLiteral("cartLineMinus"), m_content);
    second->addWidget(m_minus);
    m_quantity = new QLabel(CatalogueRules::quantityText(item.quantity), m_content);
    m_quantity->setObjectName(QStringLiteral("cartLineQuantity"));
    m_quantity->setMinimumWidth(32);
    m_quantity->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(m_quantity, QivTheme::Role::Title, QivTheme::FontSize::Md);
    second->addWidget(m_quantity);
    m_plus = cartStepButton(QStringLiteral("+"), QStringLiteral("cartLinePlus"), m_content);
    second->addWidget(m_plus);
    second->addStretch(1);
    m_unitPrice = new QLabel(m_content);
    m_unitPrice->setObjectName(QStringLiteral("cartLineUnitPrice"));
    QivTheme::setRole(m_unitPrice, QivTheme::Role::Faint, QivTheme::FontSize::Xs);
    if (!packageChild)
        m_unitPrice->setText(QStringLiteral("Satuan: ") + CurrencyFormatter::format(item.product.price));
    m_unitPrice->setVisible(!packageChild);
    second->addWidget(m_unitPrice);
    column->addLayout(second);

    connect(m_minus, &QPushButton::clicked, this, [this] { Q_EMIT decreaseRequested(m_item); });
    connect(m_plus, &QPushButton::clicked, this, [this] { Q_EMIT increaseRequested(m_item); });
    m_name->setText(item.product.name);
    // Without a layout on the card itself, the content's height does not reach the parent layout,
    // so it is set by hand. It comes last so that the texts are counted.
    setMinimumHeight(m_content->sizeHint().height());
}

QString CartLineCard::nameText() const
{
    return m_item.product.name;
}

QString CartLineCard::detailText() const
{
    return m_detail->text();
}

QString CartLineCard::amountText() const
{
    return m_amount->isVisibleTo(this) ? m_amount->text() : QString();
}

QString CartLineCard::quantityText() const
{
    return m_quantity->text();
}

QString CartLineCard::unitPriceText() const
{
    return m_unitPrice->isVisibleTo(this) ? m_unitPrice->text() : QString();
}

void CartLineCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

// The content keeps its full width and is only shifted. An offset of 40 on a 300 px card places it
// from -40 to 260 and uncovers the right 40 px.
void CartLineCard::placeContent()
{
    m_content->setGeometry(-m_offset, 0, width(), height());
    update();
}

void CartLineCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Positions are in the card's coordinates, so sliding the content doesn't disturb the
        // measurement. A value of -1 means no press is active.
        m_pressX = event->position().toPoint().x();
        m_dragged = false;
    }
    QWidget::mousePressEvent(event);
}

void CartLineCard::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressX < 0)
        return;
    const int dx = m_pressX - event->position().toPoint().x();
    // Up to 8 px to the left still counts as a tap. Once passed, the drag stays a drag even if the
    // pointer returns.
    if (dx > 8)
        m_dragged = true;
    if (m_dragged) {
        // A press at 280 moved to 230 gives an offset of 50. Moving right of the press point stays
        // at 0.
        m_offset = qBound(0, dx, width());
        placeContent();
    }
}

void CartLineCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressX < 0)
        return;
    const bool dragged = m_dragged;
    // Integer division: on a 300 px card the limit is 100, so 100 springs back and 101 removes.
    // Both values are read before the reset below.
    const bool remove = dragged && m_offset > width() / 3;
    m_pressX = -1;
    m_dragged = false;
    // Back in place at once: the cart rebuilds from the order, so a refused
    // removal leaves the line where it was.
    m_offset = 0;
    placeContent();
    // A short drag emits nothing, nor does a release outside the card.
    if (remove)
        Q_EMIT swipeRemoveRequested(m_item);
    else if (!dragged && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_item);
}

void CartLineCard::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // At rest the content covers the whole card, so there is nothing to paint.
    if (m_offset <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QivTheme::dangerSoft());
    // Fills the whole card, but children are painted on top of their parent, so only the uncovered
    // strip shows.
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    // The 22 px icon is centred vertically and ends 18 px from the right edge, so it is fully
    // uncovered at an offset of 40.
    PosIcons::paint(
        painter, PosIcons::Shape::Delete, QivTheme::danger(), QRectF(width() - 40, (height() - 22) / 2.0, 22, 22));
}
