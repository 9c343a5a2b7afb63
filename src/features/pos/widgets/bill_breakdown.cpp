/*
 * Shows a bill as a clickable header with the grand total and, when expanded, a list of amounts
 * below it. setOrder() throws the old rows away and builds new ones from the order on every call.
 * The expanded state is not stored here: a click on the header emits toggleRequested(), and the
 * display changes when setOrder() is called with the new state. rowTexts() reads the labels back
 * by object name, so the names given in breakdownRow() must match the ones it looks up.
 */
#include "features/pos/widgets/bill_breakdown.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

QWidget *breakdownDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("breakdownDivider"));
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QivTheme::css(QStringLiteral("background: @dividerSoft;")));
    return line;
}

// The label gets the stretch, which pushes the value to the right edge.
QWidget *breakdownRow(const QString &label, const QString &value, bool bold, const QString &valueColor, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("breakdownRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    // Carries the weight along with the size, since it is inserted after "font-size: ". A bold row
    // ends up with "font-size: 15px; font-weight: 800;".
    const QString size = bold ? QStringLiteral("15px; font-weight: 800") : QStringLiteral("12px; font-weight: 500");
    auto *left = new QLabel(label, row);
    left->setObjectName(QStringLiteral("breakdownLabel"));
    left->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2;")
            .arg(bold ? QivTheme::hex(QivTheme::textOnSurface()) : QivTheme::hex(QivTheme::textSecondary()), size));
    auto *right = new QLabel(value, row);
    right->setObjectName(QStringLiteral("breakdownValue"));
    right->setStyleSheet(QStringLiteral("color: %1; font-size: %2;").arg(valueColor, size));
    layout->addWidget(left, 1);
    layout->addWidget(right);
    return row;
}

} // namespace

BillBreakdown::BillBreakdown(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("billBreakdown"));
    // A QWidget subclass without its own paintEvent() draws its stylesheet background and border
    // only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QivTheme::css(
        QStringLiteral("#billBreakdown { background: @surfaceMuted; border-top: 1px solid @dividerSoft; }")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    m_header = new QWidget(this);
    m_header->setCursor(Qt::PointingHandCursor);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(m_header);
    icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::Receipt, QivTheme::primary(), 16, 2.0));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Rincian Tagihan"), m_header);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Md);
    header->addWidget(title, 1);
    m_headerTotal = new QLabel(m_header);
    m_headerTotal->setObjectName(QStringLiteral("breakdownHeaderTotal"));
    m_headerTotal->setStyleSheet(QivTheme::css(QStringLiteral("color: @primary; font-size: 13px; font-weight: 700;")));
    header->addWidget(m_headerTotal);
    m_arrow = new QLabel(m_header);
    QivTheme::setRole(m_arrow, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    header->addWidget(m_arrow);
    column->addWidget(m_header);
    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(3);
    column->addWidget(m_rows);
}

// The total and arrow are updated before the early return, because the header stays visible while
// collapsed.
void BillBreakdown::setOrder(const Order &order, bool expanded)
{
    m_headerTotal->setText(CurrencyFormatter::format(order.grandTotal()));
    m_arrow->setText(expanded ? QStringLiteral("▲") : QStringLiteral("▼"));
    // takeAt() hands over the layout item but not its widget, so both are deleted. Deleting at
    // once, rather than with deleteLater(), keeps old rows out of a rowTexts() call that follows
    // directly.
    while (QLayoutItem *entry = m_rowsLayout->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    m_rows->setVisible(expanded);
    if (!expanded)
        return;
    const QString plain = QivTheme::hex(QivTheme::textOnSurface());
    m_rowsLayout->addWidget(breakdownDivider(m_rows));
    m_rowsLayout->addWidget(
        breakdownRow(QStringLiteral("Subtotal"), CurrencyFormatter::format(order.subtotal()), false, plain, m_rows));
    const double discount = order.orderDiscount();
    if (discount > 0) {
        // A missing promo name and an empty one both give plain "Diskon"; a promo called "Hemat"
        // gives "Diskon (Hemat)".
        const QString promo = order.promoName.value_or(QString());
        const QString label = promo.isEmpty() ? QStringLiteral("Diskon") : QStringLiteral("Diskon (%1)").arg(promo);
        m_rowsLayout->addWidget(breakdownRow(label, QStringLiteral("-") + CurrencyFormatter::format(discount), false,
            QivTheme::hex(QivTheme::success()), m_rows));
    }
    const double tax = order.taxAmount();
    if (tax > 0) {
        // The rate is a fraction, shown as a whole percentage. Rounding matters because 0.29 * 100
        // comes out just below 29 in floating point, and a bare cast would show 28.
        const QString label = order.taxName + QStringLiteral(" (")
            + QString::number(static_cast<qint64>(std::round(order.taxRate * 100))) + QStringLiteral("%)");
        m_rowsLayout->addWidget(breakdownRow(label, CurrencyFormatter::format(tax), false, plain, m_rows));
    }
    const double service = order.serviceChargeAmount();
    if (service > 0) {
        m_rowsLayout->addWidget(
            breakdownRow(QStringLiteral("Biaya Layanan"), CurrencyFormatter::format(service), false, plain, m_rows));
    }
    m_rowsLayout->addWidget(breakdownDivider(m_rows));
    m_rowsLayout->addWidget(breakdownRow(
        QStringLiteral("Total Tagihan"), CurrencyFormatter::format(order.grandTotal()), true, plain, m_rows));
}

QStringList BillBreakdown::rowTexts() const
{
    QStringList texts { QStringLiteral("Rincian Tagihan|") + m_headerTotal->text() };
    // isVisibleTo() asks whether the rows are hidden within this widget, so the answer is right
    // even while the widget itself is not on screen.
    if (!m_rows->isVisibleTo(this))
        return texts;
    // Children are found in the order they were created, which is the order on screen. Dividers
    // have another object name and are passed over.
    for (const QWidget *row : m_rows->findChildren<QWidget *>(QStringLiteral("breakdownRow"))) {
        texts << row->findChild<QLabel *>(QStringLiteral("breakdownLabel"))->text() + QLatin1Char('|')
                + row->findChild<QLabel *>(QStringLiteral("breakdownValue"))->text();
    }
    return texts;
}

// The header and its labels don't handle the mouse, so a release on them travels up to here with
// its position in this widget's coordinates. m_header is a direct child, so its geometry uses the
// same coordinates.
void BillBreakdown::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint()))
        Q_EMIT toggleRequested();
    QWidget::mouseReleaseEvent(event);
}
