#include "features/pos/payment/payment_widgets.h"

#include "orders/payment_model.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

QLabel *PaymentWidgets::label(
    const QString &text, QWidget *parent, qreal pointSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(QivTheme::textFont(pointSize, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

QFrame *PaymentWidgets::divider(QWidget *parent, bool vertical)
{
    auto *line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(QivTheme::border().name()));
    return line;
}

QScrollArea *PaymentWidgets::scroll(QWidget *content, const QString &name, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    content->setAutoFillBackground(false);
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
    layout->addWidget(label(caption, row, 12, QFont::Normal, QivTheme::textSecondary()), 1);
    auto *value = label(amount, row, 12, QFont::DemiBold, amountColor);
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
    return QStringLiteral("Transfer");
}

QColor PaymentWidgets::kindAccent(const QString &kind)
{
    if (kind == PaymentModel::kQris)
        return blue();
    if (kind == PaymentModel::kEwallet)
        return green();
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
    return QStringLiteral("rgba(%1, %2, %3, %4%)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alphaPercent);
}
