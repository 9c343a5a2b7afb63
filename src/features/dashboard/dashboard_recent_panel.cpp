#include "features/dashboard/dashboard_recent_panel.h"

#include "features/dashboard/dashboard_icons.h"
#include "features/dashboard/dashboard_panel_parts.h"
#include "services/shifts/dashboard_screen_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct RecentTypeLook
{
    DashboardIcons::Shape icon;
    QColor colour;
};

RecentTypeLook recentTypeLook(DashboardScreenRules::OrderTypeLook look)
{
    using L = DashboardScreenRules::OrderTypeLook;
    switch (look) {
    case L::DineIn:
        return { DashboardIcons::Shape::Restaurant, QivTheme::blue() };
    case L::Takeaway:
        return { DashboardIcons::Shape::TakeOut, QivTheme::amber() };
    case L::Online:
        return { DashboardIcons::Shape::Rider, QivTheme::emerald() };
    case L::Reservation:
        break;
    }
    return { DashboardIcons::Shape::Calendar, QivTheme::violetSoft() };
}

QString tint(const QColor &colour)
{
    return QivTheme::withAlpha(colour, 26).name(QColor::HexArgb);
}

} // namespace

DashboardRecentPanel::DashboardRecentPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recentPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *inner = nullptr;
    outer->addWidget(DashboardPanelParts::card(this, &inner));
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Riwayat Transaksi"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    header->addWidget(title);
    header->addStretch(1);
    m_chip = new QPushButton(this);
    m_chip->setObjectName(QStringLiteral("rangeChip"));
    m_chip->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_chip);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("rangeClear"));
    m_clear->setFixedSize(24, 24);
    m_clear->setIcon(QIcon(DashboardIcons::pixmap(DashboardIcons::Shape::Close, QivTheme::textSecondary(), 14)));
    m_clear->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; border: none; "
                                                        "border-radius: 12px; }")));
    m_clear->setToolTip(QStringLiteral("Tampilkan semua"));
    header->addWidget(m_clear);
    inner->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    inner->addLayout(m_body);
    connect(m_chip, &QPushButton::clicked, this, &DashboardRecentPanel::rangeRequested);
    connect(m_clear, &QPushButton::clicked, this, &DashboardRecentPanel::rangeCleared);
}

void DashboardRecentPanel::setRows(
    const QList<Transaction> &rows, bool showAll, const QDateTime &start, const QDateTime &end)
{
    m_chip->setText(DashboardScreenRules::rangeChipText(showAll, start, end));
    const QColor chipColour = showAll ? QivTheme::textSecondary() : QivTheme::primary();
    m_chip->setIcon(QIcon(DashboardIcons::pixmap(DashboardIcons::Shape::DateRange, chipColour, 16)));
    m_chip->setProperty("ranged", !showAll);
    m_chip->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; "
                       "padding: 4px 10px; font-size: 12px; font-weight: 600; }")
            .arg(QivTheme::hex(chipColour), showAll ? QivTheme::hex(QivTheme::subtleFill()) : tint(chipColour)));
    m_clear->setVisible(!showAll);

    DashboardPanelParts::clear(m_body);
    if (rows.isEmpty()) {
        m_body->addWidget(DashboardPanelParts::emptyText(
            QStringLiteral("Tidak ada transaksi di rentang tanggal ini"), QStringLiteral("recentEmpty")));
        return;
    }
    for (const Transaction &sale : rows)
        m_body->addWidget(row(sale));
}

QWidget *DashboardRecentPanel::row(const Transaction &sale)
{
    const DashboardScreenRules::OrderTypeLook type = DashboardScreenRules::orderTypeLook(sale.orderType);
    const RecentTypeLook look = recentTypeLook(type);
    const bool voided = sale.status == QLatin1String("voided");

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("recentRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    auto *tile = new QLabel;
    tile->setObjectName(QStringLiteral("rowTile"));
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(DashboardIcons::pixmap(look.icon, look.colour, 18));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint(look.colour)));
    line->addWidget(tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    auto *number = new QLabel(sale.orderNumber);
    number->setObjectName(QStringLiteral("rowNumber"));
    QivTheme::setRole(number, QivTheme::Role::Label);
    first->addWidget(number);
    QLabel *typeChip = DashboardPanelParts::chip(DashboardScreenRules::orderTypeLabel(type), look.colour);
    typeChip->setObjectName(QStringLiteral("rowTypeChip"));
    first->addWidget(typeChip);
    if (voided) {
        QLabel *voidChip = DashboardPanelParts::chip(QStringLiteral("VOID"), QivTheme::error());
        voidChip->setObjectName(QStringLiteral("rowVoidChip"));
        first->addWidget(voidChip);
    }
    first->addStretch(1);
    texts->addLayout(first);
    auto *subtitle = new QLabel(DashboardScreenRules::rowSubtitle(sale));
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    QivTheme::setRole(subtitle, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);

    auto *total = new QLabel(CurrencyFormatter::format(sale.grandTotal));
    total->setObjectName(QStringLiteral("rowTotal"));
    QFont font = total->font();
    font.setStrikeOut(voided);
    font.setWeight(QFont::DemiBold);
    total->setFont(font);
    if (voided)
        QivTheme::setRole(total, QivTheme::Role::Faint);
    line->addWidget(total);

    if (sale.status == QLatin1String("completed")) {
        auto *print = new QPushButton;
        print->setObjectName(QStringLiteral("rowPrint"));
        print->setFixedSize(34, 34);
        print->setCursor(Qt::PointingHandCursor);
        print->setToolTip(QStringLiteral("Cetak struk"));
        print->setIcon(QIcon(DashboardIcons::pixmap(DashboardIcons::Shape::Printer, QivTheme::primary(), 18)));
        print->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                                 .arg(tint(QivTheme::primary())));
        connect(print, &QPushButton::clicked, this, [this, sale] { Q_EMIT printRequested(sale); });
        line->addWidget(print);
    }
    return row;
}
