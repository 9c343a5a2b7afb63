/*
 * Switches between a spinner and a scrolled column, and fills that column from a loaded list of
 * sales. showSales() stores the sales, shift groups and open orders first, because buildCards()
 * and makeCard() read them from the members; then it fills the totals, updates the cards and flips
 * the stack. Cards beyond the first batch are made by buildCards() queuing itself. The cards name
 * a sale by its index in the stored list, and the view turns that index into the sale before
 * passing a request on.
 */
#include "features/transactions/history_list_view.h"

#include "features/transactions/history_shift_card.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

HistoryListView::HistoryListView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyListArea"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    // Added first, so this is page 0, which showLoading() selects; the scrolled list becomes page
    // 1 for showSales().
    auto *loading = new QWidget(m_stack);
    loading->setObjectName(QStringLiteral("historyLoading"));
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new QivSpinner(36, QivTheme::primary(), loading), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("historyList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    auto *summaryScroll = new QScrollArea(content);
    summaryScroll->setWidgetResizable(true);
    summaryScroll->setFrameShape(QFrame::NoFrame);
    summaryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summaryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    summaryScroll->setFixedHeight(64);
    m_summary = new QWidget(summaryScroll);
    m_summary->setObjectName(QStringLiteral("summaryStrip"));
    QivTheme::setRole(m_summary, QivTheme::Role::Card);
    m_summaryRow = new QHBoxLayout(m_summary);
    m_summaryRow->setContentsMargins(12, 6, 12, 6);
    m_summaryRow->setSpacing(14);
    summaryScroll->setWidget(m_summary);
    column->addWidget(summaryScroll);
    m_summaryFrame = summaryScroll;

    auto *cards = new QWidget(content);
    cards->setStyleSheet(HistoryShiftCard::styleSheet());
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    column->addWidget(cards);

    m_empty = new QWidget(content);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch();
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::Receipt, QivTheme::textFaint(), 64, devicePixelRatioF()));
    emptyLayout->addWidget(icon, 0, Qt::AlignCenter);
    auto *emptyText = new QLabel(QStringLiteral("Belum ada transaksi"), m_empty);
    QivTheme::setRole(emptyText, QivTheme::Role::Caption);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignCenter);
    auto *refresh = new QPushButton(QStringLiteral("Refresh"), m_empty);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(QivIcons::icon(QivIcons::Shape::History, QivTheme::primary(), 18));
    QivTheme::setRole(refresh, QivTheme::Role::TextButton);
    refresh->setCursor(Qt::PointingHandCursor);
    emptyLayout->addWidget(refresh, 0, Qt::AlignCenter);
    emptyLayout->addStretch();
    // Stretch 1 gives the empty state the height left over, which its own stretches use to centre
    // its contents. While it is hidden, the stretch below takes that height and the cards stay at
    // the top.
    column->addWidget(m_empty, 1);
    column->addStretch();
    scroll->setWidget(content);
    m_stack->addWidget(scroll);

    connect(refresh, &QPushButton::clicked, this, &HistoryListView::refreshRequested);
}

void HistoryListView::showLoading()
{
    m_stack->setCurrentIndex(0);
}

void HistoryListView::showSales(
    const QList<Transaction> &sales, const HistoryList::View &view, const QSet<QString> &expanded, bool showTotals)
{
    m_sales = sales;
    m_shifts = view.shifts;
    m_expanded = expanded;
    m_summaryFrame->setVisible(showTotals);
    if (showTotals)
        fillSummary(view.summary);
    m_empty->setVisible(view.shifts.isEmpty());
    buildCards(true);
    m_stack->setCurrentIndex(1);
}

void HistoryListView::buildCards(bool reshow)
{
    // A card (a table with its header, a title, their styles) costs about a
    // millisecond to make and lay out: "3 Bulan" shows some forty shifts, and
    // made at once they froze the page for over a hundred. A load makes the
    // cards of the first screenful, and each next turn two more, top to
    // bottom, so taps and scrolling are answered in between. Sync events
    // reload the page every few seconds, mostly with a sale or two more: a
    // shift already shown keeps its card (and its fold), and only its rows
    // change.
    constexpr int kScreenRows = 20;
    constexpr int kScreenCards = 4;
    constexpr int kNewCardsPerTurn = 2;
    const int turn = ++m_buildTurn;
    QHash<QString, HistoryShiftCard *> shown;
    for (HistoryShiftCard *card : std::as_const(m_cards))
        shown.insert(card->key(), card);

    QList<HistoryShiftCard *> cards;
    int made = 0;
    // A first load with shifts of 8, 9, 5 and 7 orders makes three cards, as the rows above them
    // are 0, 8 and 17; the fourth has 22 above and waits. A queued turn may pass either test, so
    // it makes up to four cards while fewer than 20 rows stand above, and two after that. Reused
    // cards count as rows but not as cards made.
    qsizetype rowsAbove = 0;
    bool left = false;
    for (const HistoryList::ShiftGroup &shift : std::as_const(m_shifts)) {
        HistoryShiftCard *card = shown.take(shift.key);
        if (card) {
            // On a queued turn the sales are those this card was last given, so only its place in
            // the layout is checked.
            if (reshow)
                card->show(m_sales, shift, m_expanded);
        } else if ((rowsAbove < kScreenRows && made < kScreenCards) || (!reshow && made < kNewCardsPerTurn)) {
            card = makeCard(shift);
            ++made;
        } else {
            // Goes on instead of stopping: a later shift may already have a card, and one left
            // unclaimed in the hash is deleted below.
            left = true;
            continue;
        }
        rowsAbove += shift.orders.size();
        // A new card is not in the layout, so indexOf() gives -1 and it is inserted; a card
        // already in place is not touched. When a new shift comes before A and B, its card goes in
        // at 0, A is then found at 1 and B at 2, and neither moves.
        if (m_cardsLayout->indexOf(card) != cards.size()) {
            m_cardsLayout->removeWidget(card);
            m_cardsLayout->insertWidget(int(cards.size()), card);
        }
        cards.append(card);
    }
    for (HistoryShiftCard *gone : std::as_const(shown))
        delete gone;
    m_cards = cards;
    if (left) {
        // If turn 5 is still queued when another load starts turn 6, it finds 6 and does nothing,
        // as that load queues its own turn when cards are left. With the view as context, the call
        // is also dropped once the view is destroyed.
        QMetaObject::invokeMethod(
            this,
            [this, turn] {
                if (turn == m_buildTurn)
                    buildCards(false);
            },
            Qt::QueuedConnection);
    }
}

HistoryShiftCard *HistoryListView::makeCard(const HistoryList::ShiftGroup &shift)
{
    // Made inside its holder: the holder's sheet styles it once, not again
    // when the layout takes it.
    auto *card = new HistoryShiftCard(m_sales, shift, m_expanded, m_cardsLayout->parentWidget());
    // The index is looked up when the request comes, not when the card is made: showSales() may
    // have replaced the list since, and it gives the kept cards rows for the new list in the same
    // call.
    connect(
        card, &HistoryShiftCard::detailRequested, this, [this](int sale) { Q_EMIT detailRequested(m_sales.at(sale)); });
    connect(
        card, &HistoryShiftCard::printRequested, this, [this](int sale) { Q_EMIT printRequested(m_sales.at(sale)); });
    connect(card, &HistoryShiftCard::toggleRequested, this, &HistoryListView::toggleRequested);
    return card;
}

void HistoryListView::setExpanded(const QSet<QString> &expanded)
{
    // Kept as well as passed on, because cards still waiting for their turn take the set from here
    // in makeCard().
    m_expanded = expanded;
    for (HistoryShiftCard *card : std::as_const(m_cards))
        card->setExpanded(expanded);
}

QWidget *HistoryListView::summaryItem(const QString &objectName, const QString &value, const QString &label)
{
    auto *item = new QLabel(m_summary);
    item->setObjectName(objectName);
    item->setTextFormat(Qt::RichText);
    // Rich text would read tags in a class name, so both texts are escaped. One arg() call fills
    // all three places, so a "%2" inside a value stays plain text.
    item->setText(
        QStringLiteral("<b>%1</b> <span style='%2'>%3</span>")
            .arg(value.toHtmlEscaped(), QivTheme::css(QStringLiteral("color: @textSecondary; font-size: @fontXs;")),
                label.toHtmlEscaped()));
    return item;
}

void HistoryListView::fillSummary(const HistoryList::Summary &summary)
{
    // Taking an item out of the layout leaves its widget alive, so both are deleted. The closing
    // stretch has no widget, and deleting null does nothing; takeAt() returns null once the row is
    // empty.
    while (QLayoutItem *item = m_summaryRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto divider = [this] {
        auto *line = new QLabel(m_summary);
        line->setFixedSize(1, 28);
        QivTheme::setRole(line, QivTheme::Role::Divider);
        return line;
    };
    m_summaryRow->addWidget(
        summaryItem(QStringLiteral("summaryCount"), QString::number(summary.count), QStringLiteral("Total Tx")));
    m_summaryRow->addWidget(divider());
    m_summaryRow->addWidget(summaryItem(
        QStringLiteral("summaryCash"), CurrencyFormatter::formatCompact(summary.cash), QStringLiteral("Tunai")));
    // With classes A and B the strip runs count, line, cash, line, A, bar, B; without classes it
    // ends after the cash.
    if (!summary.classes.isEmpty())
        m_summaryRow->addWidget(divider());
    for (int i = 0; i < summary.classes.size(); ++i) {
        if (i > 0) {
            auto *bar = new QLabel(QStringLiteral("|"), m_summary);
            QivTheme::setRole(bar, QivTheme::Role::Faint);
            m_summaryRow->addWidget(bar);
        }
        const auto &[name, sum] = summary.classes.at(i);
        m_summaryRow->addWidget(
            summaryItem(QStringLiteral("summaryClass_") + name, CurrencyFormatter::formatCompact(sum), name));
    }
    m_summaryRow->addStretch();
}
