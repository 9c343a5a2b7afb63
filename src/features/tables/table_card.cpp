/*
 * Draws one table as a card on the floor plan and runs a callback when it is tapped. The
 * constructor builds the labels, and setTable fills them, both the first time and on later
 * updates. setTable also creates or destroys the timer, and both it and the timer's ticks end in
 * redraw, which derives the texts from the stored table, amount and customer name. The name is cut
 * to the available width on each redraw and again on each resize.
 */
#include "features/tables/table_card.h"

#include "features/tables/table_dialog_parts.h"
#include "features/tables/table_icons.h"
#include "orders/floor_plan.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TableCard::TableCard(RestaurantTable table, std::optional<double> amount, std::optional<QString> customerName,
    std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("tableCard"));
    setCursor(Qt::PointingHandCursor);
    setMaximumSize(kMaxWidth, kMaxHeight);
    setMinimumHeight(kMaxHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    m_badge = new QLabel(this);
    m_badge->setFixedSize(36, 36);
    m_badge->setAlignment(Qt::AlignCenter);
    top->addWidget(m_badge, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(QivTheme::textFont(15, QFont::Bold));
    m_name->setMinimumWidth(20);
    // Ignored keeps the text's width out of the layout's calculation, so a long name does not push
    // the card wider. The label takes the width that is left, and elideName fits the text to it.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(m_name);
    m_customer = new QLabel(this);
    m_customer->setObjectName(QStringLiteral("customerLabel"));
    m_customer->setTextFormat(Qt::PlainText);
    m_customer->setFont(QivTheme::textFont(11, QFont::Normal));
    QivTheme::setRole(m_customer, QivTheme::Role::Caption);
    names->addWidget(m_customer);
    top->addLayout(names, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setFont(QivTheme::textFont(10, QFont::Bold));
    top->addWidget(m_status, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    auto *people = new QLabel(this);
    people->setPixmap(
        TableIcons::pixmap(TableIcons::Shape::People, QivTheme::textSecondary(), 16, devicePixelRatioF()));
    bottom->addWidget(people);
    m_capacity = new QLabel(this);
    m_capacity->setObjectName(QStringLiteral("capacityLabel"));
    bottom->addWidget(m_capacity);
    m_firstBar = new QLabel(QStringLiteral("|"), this);
    bottom->addWidget(m_firstBar);
    m_amountLabel = new QLabel(this);
    m_amountLabel->setObjectName(QStringLiteral("amountLabel"));
    m_amountLabel->setFont(QivTheme::textFont(11, QFont::DemiBold));
    bottom->addWidget(m_amountLabel);
    m_secondBar = new QLabel(QStringLiteral("|"), this);
    bottom->addWidget(m_secondBar);
    m_timeIcon = new QLabel(this);
    m_timeIcon->setPixmap(
        TableIcons::pixmap(TableIcons::Shape::Clock, QivTheme::textSecondary(), 14, devicePixelRatioF()));
    bottom->addWidget(m_timeIcon);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("timeLabel"));
    bottom->addWidget(m_time);
    bottom->addStretch(1);
    for (QLabel *faint : { m_capacity, m_firstBar, m_secondBar, m_time }) {
        faint->setFont(QivTheme::textFont(11, QFont::Normal));
        faint->setStyleSheet(QivTheme::secondaryTextStyle());
    }
    column->addLayout(bottom);

    // Comes last because redraw touches the labels created above.
    setTable(std::move(table), amount, std::move(customerName));
}

// Replaces all three values together. A timer exists exactly while the table is occupied; an
// update from occupied to occupied keeps the running one, so frequent updates do not keep
// postponing its next tick.
void TableCard::setTable(RestaurantTable table, std::optional<double> amount, std::optional<QString> customerName)
{
    m_table = std::move(table);
    m_amount = amount;
    m_customerName = std::move(customerName);
    if (m_table.isOccupied() && !m_ticker) {
        m_ticker = std::make_unique<QTimer>();
        m_ticker->setInterval(kTickMs);
        connect(m_ticker.get(), &QTimer::timeout, this, &TableCard::redraw);
        m_ticker->start();
    } else if (!m_table.isOccupied() && m_ticker) {
        m_ticker.reset();
    }
    redraw();
}

QString TableCard::nameText() const
{
    return m_table.name.toUpper();
}

// A customer name passed along with a table that is not occupied is stored but not shown.
QString TableCard::customerText() const
{
    return m_table.isOccupied() && m_customerName ? *m_customerName : QString();
}

QString TableCard::statusText() const
{
    return FloorPlan::statusLabel(m_table.status);
}

QString TableCard::amountText() const
{
    // Written as !(x > 0) instead of x <= 0 so that NaN, which fails every ordered comparison,
    // also gives an empty text.
    if (!m_table.isOccupied() || !m_amount || !(*m_amount > 0))
        return {};
    return CurrencyFormatter::formatCompact(*m_amount);
}

// The duration is asked for on each call, so a tick only has to redraw for the time to move on; no
// new table value is needed.
QString TableCard::timeText() const
{
    return m_table.isOccupied() ? FloorPlan::occupiedTimeText(m_table.occupiedDuration()) : QString();
}

QString TableCard::capacityText() const
{
    return QString::number(m_table.capacity);
}

void TableCard::redraw()
{
    const QColor colour = TableDialogParts::statusColour(m_table.status);
    QColor tint = colour;
    tint.setAlphaF(0.14);
    // A radius of 18 is half of the badge's 36 pixels, which makes it a circle.
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(tint.name(QColor::HexArgb)));
    // Any shape value other than "circle" gets the table icon.
    const auto shape = m_table.shape == QStringLiteral("circle") ? TableIcons::Shape::Ring : TableIcons::Shape::Table;
    m_badge->setPixmap(TableIcons::pixmap(shape, colour, 20, devicePixelRatioF()));

    elideName();
    m_customer->setText(customerText());
    m_customer->setVisible(!customerText().isEmpty());
    m_status->setText(statusText());
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    m_capacity->setText(capacityText());

    const QString amount = amountText();
    const QString time = timeText();
    // Each bar is shown or hidden with the text after it, so no separator is left dangling. With
    // capacity 4, no amount and a known time, the row reads 4, one bar, then the clock and time; a
    // free table shows the capacity alone.
    m_firstBar->setVisible(!amount.isEmpty());
    m_amountLabel->setVisible(!amount.isEmpty());
    m_amountLabel->setText(amount);
    m_secondBar->setVisible(!time.isEmpty());
    m_timeIcon->setVisible(!time.isEmpty());
    m_time->setVisible(!time.isEmpty());
    m_time->setText(time);

    QColor border = m_table.isOccupied() ? colour : QivTheme::border();
    if (m_table.isOccupied())
        border.setAlphaF(0.4);
    // The object name in the selector keeps the border off the child labels, which are QFrames
    // too.
    setStyleSheet(
        QStringLiteral("QFrame#tableCard { background: white; border: %1px solid %2; border-radius: 12px; }")
            .arg(m_table.isOccupied() ? QStringLiteral("1.5") : QStringLiteral("1"), border.name(QColor::HexArgb)));
}

// Starts from the full name each time, not from the label's text, so a card that grows gets its
// letters back. A label 120 pixels wide elides to 120; one of 30 on a card 300 wide uses 300 - 130
// = 170 instead. With 20 or less to work with, the name is set uncut.
void TableCard::elideName()
{
    const QString name = nameText();
    // Before the first layout the label has no width of its own yet.
    const int room = m_name->width() > 40 ? m_name->width() : width() - 130;
    m_name->setText(room > 20 ? m_name->fontMetrics().elidedText(name, Qt::ElideRight, room) : name);
    m_name->setToolTip(name);
}

void TableCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elideName();
}

// Acts on release, and only with the pointer still over the card, so dragging off before letting
// go cancels the tap. Other buttons, releases outside and a card without a callback go to the base
// class.
void TableCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        // Done before the callback, because neither the event handling nor any member may be
        // relied on after it.
        event->accept();
        // The tap may rebuild the grid and with it this card.
        const std::function<void()> tap = m_onTap;
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
