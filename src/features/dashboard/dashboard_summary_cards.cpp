/*
 * Builds six framed cards once and afterwards changes only their texts, places and height. The
 * constructor creates the frames and labels, setCards() fills them by position, and arrange() puts
 * them into columns for a given width. All steps share one list of card parts, so an index means
 * the same card in the look table, the texts and the grid. The grid holds no card until arrange()
 * has run.
 */
#include "features/dashboard/dashboard_summary_cards.h"

#include "features/dashboard/dashboard_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Serves both as the grid's spacing and in arrange()'s width sum; the two must agree or the
// computed card width is off.
constexpr int kCardGap = 12;

struct CardLook
{
    DashboardIcons::Shape icon;
    QColor accent;
};

// The icon and accent of each card, in the cards' order.
CardLook cardLook(int index)
{
    switch (index) {
    case 0:
        return { DashboardIcons::Shape::Trend, QivTheme::primary() };
    case 1:
        return { DashboardIcons::Shape::Receipt, QivTheme::emerald() };
    case 2:
        return { DashboardIcons::Shape::Banknotes, QivTheme::emerald() };
    case 3:
        return { DashboardIcons::Shape::Table, QivTheme::amber() };
    case 4:
        return { DashboardIcons::Shape::Analytics, QivTheme::secondary() };
    default:
        return { DashboardIcons::Shape::Cancel, QivTheme::error() };
    }
}

} // namespace

DashboardSummaryCards::DashboardSummaryCards(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("summaryCards"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kCardGap);
    for (int i = 0; i < 6; ++i) {
        const CardLook look = cardLook(i);
        CardParts parts;
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("summaryCard%1").arg(i));
        // QLabel is itself a QFrame, so the selector names this one card; a plain QFrame rule
        // would draw the border round its labels too.
        card->setStyleSheet(QivTheme::css(QStringLiteral("QFrame#%1 { background: white; border: 1px solid @border; "
                                                         "border-radius: 16px; }")
                                              .arg(card->objectName())));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(2);
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(DashboardIcons::pixmap(look.icon, look.accent, 20));
        // HexArgb keeps the alpha in the colour's name; the default form drops it and would paint
        // the accent at full strength.
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                .arg(QivTheme::withAlpha(look.accent, 26).name(QColor::HexArgb)));
        top->addWidget(icon);
        top->addStretch(1);
        parts.arrow = new QLabel(card);
        parts.arrow->setObjectName(QStringLiteral("cardArrow"));
        parts.arrow->setPixmap(DashboardIcons::pixmap(DashboardIcons::Shape::ArrowUp, QivTheme::emerald(), 16));
        top->addWidget(parts.arrow);
        column->addLayout(top);
        column->addStretch(1);
        parts.value = new QLabel(card);
        parts.value->setObjectName(QStringLiteral("cardValue"));
        parts.value->setStyleSheet(QivTheme::titleStyle(20));
        parts.title = new QLabel(card);
        parts.title->setObjectName(QStringLiteral("cardTitle"));
        parts.title->setStyleSheet(QivTheme::captionStyle(12));
        parts.subtitle = new QLabel(card);
        parts.subtitle->setObjectName(QStringLiteral("cardSubtitle"));
        for (QLabel *label : { parts.value, parts.title, parts.subtitle })
            column->addWidget(label);
        parts.card = card;
        m_cards.append(parts);
    }
}

void DashboardSummaryCards::setCards(const QList<DashboardScreenRules::Card> &cards)
{
    // Stops at the shorter list: with fewer than six entries the remaining cards keep their
    // earlier texts.
    for (int i = 0; i < m_cards.size() && i < cards.size(); ++i) {
        const CardParts &parts = m_cards[i];
        const DashboardScreenRules::Card &card = cards[i];
        parts.value->setText(card.value);
        parts.title->setText(card.title);
        parts.subtitle->setText(card.subtitle);
        // Styling a label again costs more than the rest of a reload's texts.
        const QVariant wasPositive = parts.subtitle->property("positive");
        // The property is unset on the first call, so the subtitle gets its first style whether
        // the card is positive or not.
        if (!wasPositive.isValid() || wasPositive.toBool() != card.positive) {
            parts.subtitle->setStyleSheet(QivTheme::css(
                QStringLiteral("font-size: 11px; color: %1;").arg(card.positive ? "@emerald" : "@textSecondary")));
            parts.subtitle->setProperty("positive", card.positive);
        }
        parts.arrow->setVisible(card.positive);
    }
}

void DashboardSummaryCards::arrange(int availableWidth)
{
    const DashboardScreenRules::CardGrid grid = DashboardScreenRules::cardGrid(availableWidth);
    if (grid.columns == m_columns && availableWidth == m_width)
        return;
    m_width = availableWidth;
    if (grid.columns != m_columns) {
        m_columns = grid.columns;
        // removeWidget() only takes the card out of the grid. The widget lives on as a child and
        // is placed again row by row: with 3 columns, card 4 goes to row 1, column 1.
        for (const CardParts &parts : std::as_const(m_cards))
            m_grid->removeWidget(parts.card);
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards[i].card, i / m_columns, i % m_columns);
    }
    // At 636 wide with 3 columns a card is (636 - 24) / 3 = 204 wide. A ratio of 1.5 makes it 136
    // high; 2.5 would give 81, which is raised to 96. The column count must be at least 1.
    const int cardWidth = (availableWidth - kCardGap * (m_columns - 1)) / m_columns;
    const int cardHeight = std::max(96, int(cardWidth / grid.ratio));
    for (const CardParts &parts : std::as_const(m_cards))
        parts.card->setFixedHeight(cardHeight);
}
