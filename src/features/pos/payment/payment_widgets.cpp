/*
 * Builds small styled widgets and translates a payment kind into its label, accent colour and
 * icon, keeping no state between calls. Each builder parents what it makes to the widget passed
 * in, so Qt frees the pieces together with that parent. Rows are composed from the same label
 * helper that callers use directly, and colours end up as text inside style sheets.
 */
#include "features/pos/payment/payment_widgets.h"

#include "orders/payment_model.h"
#include "ui/widgets/qiv_theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

QLabel *PaymentWidgets::label(
    const QString &text, QWidget *parent, qreal pointSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from reading markup: a name holding "<b>" shows those characters instead
    // of turning bold.
    label->setTextFormat(Qt::PlainText);
    label->setFont(QivTheme::textFont(pointSize, weight));
    // name() yields "#rrggbb", so any alpha in the colour is dropped here.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

QFrame *PaymentWidgets::divider(QWidget *parent, bool vertical)
{
    // Only the thickness is fixed at one pixel; the length is left to the layout that holds the
    // line.
    auto *line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    return line;
}

QScrollArea *PaymentWidgets::scroll(QWidget *content, const QString &name, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    // The scroll area takes ownership of the content here.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Thin bars on a clear track: a bar that a fresh area shows for a moment
    // before its first layout pass then draws nothing.
    scroll->setStyleSheet(QivTheme::css(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar:horizontal { height: 4px; background: transparent; margin: 0; }"
        "QScrollBar::handle { background: @slateBorder; border-radius: 2px; min-height: 24px; min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")));
    // Must come after setWidget(), which switches the content's background fill on; left on, it
    // would cover whatever is behind the transparent area.
    content->setAutoFillBackground(false);
    // A scroll area decides whether to show a bar when it is laid out, not
    // when its content's range changes afterwards (fonts, a late load), and
    // would keep an empty bar; ask it again whenever a range settles.
    for (QScrollBar *bar : { scroll->verticalScrollBar(), scroll->horizontalScrollBar() }) {
        // Queued, so the handler runs after the layout pass that changed the range rather than
        // inside it. With the scroll area as context, the connection ends when the area is
        // destroyed.
        QObject::connect(
            bar, &QScrollBar::rangeChanged, scroll,
            [scroll] {
                QEvent relayout(QEvent::LayoutRequest);
                QCoreApplication::sendEvent(scroll, &relayout);
            },
            Qt::QueuedConnection);
    }
    return scroll;
}

QWidget *PaymentWidgets::row(
    QWidget *parent, const QString &caption, const QString &amount, const QColor &amountColor, const QString &name)
{
    auto *row = new QWidget(parent);
    if (!name.isEmpty())
        row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    // The stretch of 1 gives the caption all spare width, which pushes the amount to the right
    // edge.
    layout->addWidget(label(caption, row, 12, QFont::Normal, QivTheme::textSecondary()), 1);
    auto *value = label(amount, row, 12, QFont::DemiBold, amountColor);
    // Each row reuses this name, so look the amount up from its own row, not from a shared
    // ancestor.
    value->setObjectName(QStringLiteral("amount"));
    layout->addWidget(value);
    return row;
}

QString PaymentWidgets::kindLabel(const QString &kind)
{
    if (kind == PaymentModel::kQris)
        return QStringLiteral("QRIS");
    if (kind == PaymentModel::kEdc)
        return QStringLiteral("EDC Kartu");
    if (kind == PaymentModel::kEwallet)
        return QStringLiteral("E-Wallet");
    // Whatever matches none of the kinds above, an empty string included, is labelled as a
    // transfer.
    return QStringLiteral("Transfer");
}

QColor PaymentWidgets::kindAccent(const QString &kind)
{
    if (kind == PaymentModel::kQris)
        return blue();
    if (kind == PaymentModel::kEwallet)
        return green();
    // Card payments have no branch of their own here and share purple with the fallback, unlike in
    // the label and icon lookups.
    return purple();
}

PaymentIcons::Shape PaymentWidgets::kindIcon(const QString &kind)
{
    if (kind == PaymentModel::kQris)
        return PaymentIcons::Shape::Qr;
    if (kind == PaymentModel::kEdc)
        return PaymentIcons::Shape::Card;
    if (kind == PaymentModel::kEwallet)
        return PaymentIcons::Shape::Wallet;
    return PaymentIcons::Shape::Bank;
}

QString PaymentWidgets::rgba(const QColor &color, int alphaPercent)
{
    // The last % is a literal sign after the fourth marker: pure red at 15 gives "rgba(255, 0, 0,
    // 15%)".
    return QStringLiteral("rgba(%1, %2, %3, %4%)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alphaPercent);
}
