/*
 * Lists sales in reusable rows under a header whose chip shows the date range and asks for another
 * one. setRows takes the sales to show, updates the chip, matches m_rows to their number and has
 * fill write each sale into its row. The panel changes no range itself: it emits rangeRequested,
 * rangeCleared and printRequested, and shows what the next setRows brings. m_rows and m_sales must
 * agree in length and order, as a print button finds its sale by position.
 */
#include "features/dashboard/dashboard_recent_panel.h"

#include "features/dashboard/dashboard_icons.h"
#include "features/dashboard/dashboard_panel_parts.h"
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

// Reservation leaves the switch for the final return, which also covers a value outside the named
// cases. Without a default label, a compiler can warn when a new look is added but not handled
// here.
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
    m_empty = DashboardPanelParts::emptyText(
        QStringLiteral("Tidak ada transaksi di rentang tanggal ini"), QStringLiteral("recentEmpty"));
    m_empty->hide();
    m_body->addWidget(m_empty);
    connect(m_chip, &QPushButton::clicked, this, &DashboardRecentPanel::rangeRequested);
    connect(m_clear, &QPushButton::clicked, this, &DashboardRecentPanel::rangeCleared);
}

// `start` and `end` serve only the chip's text; `rows` is shown as given, without filtering or
// sorting.
void DashboardRecentPanel::setRows(
    const QList<Transaction> &rows, bool showAll, const QDateTime &start, const QDateTime &end)
{
    m_chip->setText(DashboardScreenRules::rangeChipText(showAll, start, end));
    // m_chipShowsAll is empty before the first call and so differs from either value, which makes
    // that call style the chip. Later calls skip this block unless the mode flips. The text above
    // is written each time, because the dates can change within the same mode.
    if (m_chipShowsAll != showAll) {
        const QColor chipColour = showAll ? QivTheme::textSecondary() : QivTheme::primary();
        m_chip->setIcon(QIcon(DashboardIcons::pixmap(DashboardIcons::Shape::DateRange, chipColour, 16)));
        m_chip->setProperty("ranged", !showAll);
        m_chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; "
                           "padding: 4px 10px; font-size: 12px; font-weight: 600; }")
                .arg(QivTheme::hex(chipColour), showAll ? QivTheme::hex(QivTheme::subtleFill()) : tint(chipColour)));
        m_chipShowsAll = showAll;
    }
    m_clear->setVisible(!showAll);

    m_empty->setVisible(rows.isEmpty());
    // Rows leave from the end, so a print button's index still names its row.
    while (m_rows.size() > rows.size())
        delete m_rows.takeLast().widget;
    // A new row's index is its position in m_rows: with 3 rows and 5 sales, indexes 3 and 4 are
    // made. Inserting anywhere but at the end would break that match.
    while (m_rows.size() < rows.size()) {
        m_rows.append(makeRow(int(m_rows.size())));
        m_body->addWidget(m_rows.last().widget);
    }
    for (int i = 0; i < rows.size(); ++i)
        fill(m_rows[i], rows[i]);
    // Kept for the print buttons. From here on m_sales and m_rows are equally long, so each
    // button's index is in range.
    m_sales = rows;
}

// Builds a row without sale data; fill sets its texts and looks. `type` and `voided` stay empty,
// which forces the first fill to set the looks. `index` is fixed for the row's lifetime.
DashboardRecentPanel::Row DashboardRecentPanel::makeRow(int index)
{
    Row row;
    row.widget = new QWidget;
    row.widget->setObjectName(QStringLiteral("recentRow"));
    auto *line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    row.tile = new QLabel;
    row.tile->setObjectName(QStringLiteral("rowTile"));
    row.tile->setFixedSize(36, 36);
    row.tile->setAlignment(Qt::AlignCenter);
    line->addWidget(row.tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    row.number = new QLabel;
    row.number->setObjectName(QStringLiteral("rowNumber"));
    QivTheme::setRole(row.number, QivTheme::Role::Label);
    first->addWidget(row.number);
    row.typeChip = new QLabel;
    row.typeChip->setObjectName(QStringLiteral("rowTypeChip"));
    first->addWidget(row.typeChip);
    row.voidChip = DashboardPanelParts::chip(QStringLiteral("VOID"), QivTheme::error());
    row.voidChip->setObjectName(QStringLiteral("rowVoidChip"));
    row.voidChip->hide();
    first->addWidget(row.voidChip);
    first->addStretch(1);
    texts->addLayout(first);
    row.subtitle = new QLabel;
    row.subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    QivTheme::setRole(row.subtitle, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    texts->addWidget(row.subtitle);
    line->addLayout(texts, 1);

    row.total = new QLabel;
    row.total->setObjectName(QStringLiteral("rowTotal"));
    QFont font = row.total->font();
    font.setWeight(QFont::DemiBold);
    row.total->setFont(font);
    line->addWidget(row.total);

    row.print = new QPushButton;
    row.print->setObjectName(QStringLiteral("rowPrint"));
    row.print->setFixedSize(34, 34);
    row.print->setCursor(Qt::PointingHandCursor);
    row.print->setToolTip(QStringLiteral("Cetak struk"));
    row.print->setIcon(QIcon(DashboardIcons::pixmap(DashboardIcons::Shape::Printer, QivTheme::primary(), 18)));
    row.print->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                                 .arg(tint(QivTheme::primary())));
    row.print->hide();
    // The sale is looked up on click, since the row may have been refilled after it was made. It
    // is copied because a slot could lead to setRows, which replaces m_sales and would leave a
    // reference into it dangling.
    connect(row.print, &QPushButton::clicked, this, [this, index] {
        const Transaction sale = m_sales.at(index);
        Q_EMIT printRequested(sale);
    });
    line->addWidget(row.print);
    return row;
}

void DashboardRecentPanel::fill(Row &row, const Transaction &sale)
{
    const DashboardScreenRules::OrderTypeLook type = DashboardScreenRules::orderTypeLook(sale.orderType);
    // An empty optional differs from any value, so a new row enters here on its first fill. After
    // that only a change of order type redraws the tile and the chip.
    if (row.type != type) {
        const RecentTypeLook look = recentTypeLook(type);
        row.tile->setPixmap(DashboardIcons::pixmap(look.icon, look.colour, 18));
        row.tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint(look.colour)));
        row.typeChip->setText(DashboardScreenRules::orderTypeLabel(type));
        DashboardPanelParts::setChipColour(row.typeChip, look.colour);
        row.type = type;
    }
    row.number->setText(sale.orderNumber);
    row.subtitle->setText(DashboardScreenRules::rowSubtitle(sale));
    row.total->setText(CurrencyFormatter::format(sale.grandTotal));

    const bool voided = sale.status == QLatin1String("voided");
    // The `else if` below tests whether `voided` holds a value, not whether that value is true. A
    // new row with an unvoided sale holds none and has no role to clear, while a row going from
    // voided to unvoided does.
    if (row.voided != voided) {
        row.voidChip->setVisible(voided);
        // Changing a copy of the label's own font keeps the demi-bold weight set in makeRow.
        QFont font = row.total->font();
        font.setStrikeOut(voided);
        row.total->setFont(font);
        if (voided)
            QivTheme::setRole(row.total, QivTheme::Role::Faint);
        else if (row.voided)
            QivTheme::clearRole(row.total);
        // Stored last, because the branch above still needs the row's former state.
        row.voided = voided;
    }
    // Any status other than "completed" hides the button, voided sales included.
    row.print->setVisible(sale.status == QLatin1String("completed"));
}
