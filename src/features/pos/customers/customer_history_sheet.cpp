/*
 * Shows one customer's sales and notes in a bottom sheet that can be dragged higher, lower or
 * closed. Sales start with the rows handed in and are then fetched from the cloud for the chosen
 * period, with the local records as fallback; notes are read and written locally, and each change
 * asks for a push. State lives in members such as the rows, the dates and the loading flags, and
 * the redraw methods turn it into widgets, so a change sets the state first and redraws after.
 * Fetches may overlap, and a generation number lets the newest one win.
 */
#include "features/pos/customers/customer_history_sheet.h"

#include "cloud/api_sync_service.h"
#include "features/pos/customers/add_note_dialog.h"
#include "features/pos/customers/fraction_card.h"
#include "services/customers/customer_history_format.h"
#include "services/customers/customer_records.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/sheet_handle.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Empties a list down to its last item, which is the stretch added by historyScrollPage; rows are
// later inserted before it.
void clearHistoryList(QVBoxLayout *list)
{
    while (list->count() > 1) {
        QLayoutItem *item = list->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // deleteLater leaves the widget alive for a moment, so it is hidden at once to keep
            // old rows from showing among the new ones. Deleting directly would be wrong here:
            // deleting a note rebuilds the list from within the click of a button on one of these
            // rows.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting the item frees it alone, not the
        // widget it pointed to.
        delete item;
    }
}

// Returns the scroll area as the page and hands the layout for its rows back through column, which
// the caller keeps for inserting. The layout starts with one stretch, and clearHistoryList relies
// on it being there.
QWidget *historyScrollPage(QVBoxLayout *&column, const QString &objectName, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    // The scroll area takes ownership of body, which is why it was created without a parent.
    scroll->setWidget(body);
    return scroll;
}

QWidget *historySpinnerPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(CrmParts::spinner(page), 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// Makes a bare button; its text, icon and colours depend on the chosen date and are set by
// redrawFilter.
QPushButton *historyDateBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QPushButton(parent);
    box->setObjectName(objectName);
    box->setCursor(Qt::PointingHandCursor);
    box->setMinimumHeight(36);
    return box;
}

} // namespace

CustomerHistorySheet::CustomerHistorySheet(
    QWidget *context, CrmServices services, CustomerRecord customer, QList<CustomerSaleRecord> firstSales)
    : QivModalBarrier(context),
      m_with(services.withDefaults()),
      m_customer(std::move(customer)),
      m_sales(std::move(firstSales))
{
    setObjectName(QStringLiteral("customerHistorySheet"));
    setStyleSheet(QivTheme::css(QStringLiteral("QFrame#historyCard { background: white; border-top-left-radius: 20px;"
                                               " border-top-right-radius: 20px; }"
                                               "#totalLabel { color: @primary; font-weight: 700; }")));
    // The id is kept in three forms. The cloud fetch and new notes use it as given, while local
    // reads pass both the server form and the bare form, so that records stored under either can
    // be matched.
    m_id = m_customer.id;
    m_serverId = CustomerHistoryFormat::serverForm(m_id);
    m_bareId = CustomerHistoryFormat::bareForm(m_id);
    // build creates m_card, so it must run before setCard; it also draws the sales handed in,
    // which the sheet can show before any fetch.
    build();
    // A limit far beyond the width of a screen, so that in practice the sheet is not held to a
    // narrow card.
    setMaxCardWidth(100000);
    setCardAtBottom(true, kHighest);
    setCard(m_card);
}

QString CustomerHistorySheet::formatRp(double amount)
{
    return CurrencyFormatter::format(amount);
}

// Builds one coloured figure of the header. Text wider than 140 pixels is cut with an ellipsis and
// stays readable in full as the tooltip, so a large total cannot push the other chips aside.
QFrame *CustomerHistorySheet::statChip(CrmIcons::Shape icon, const QString &text, const QColor &colour, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("statChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#statChip { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(CrmParts::tint(colour, 0.08).name(), colour.name()));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(CrmParts::iconLabel(icon, colour, 16, chip));
    auto *label = new QLabel(chip);
    label->setObjectName(QStringLiteral("statChipText"));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(colour.name()));
    label->setMinimumWidth(10);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 140));
    label->setToolTip(text);
    row->addWidget(label, 1);
    return chip;
}

void CustomerHistorySheet::build()
{
    m_card = new FractionCard(kOpenHeight);
    m_card->setBounds(kLowest, kHighest);
    m_card->setObjectName(QStringLiteral("historyCard"));
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(10);

    auto *handle = new SheetHandle(40, m_card);
    handle->setObjectName(QStringLiteral("dragHandle"));
    // The fraction at the press is the base for the whole drag. Each dragged value is applied to
    // that base and not to the current height; adding it to the current height would count earlier
    // movement again.
    connect(handle, &SheetHandle::pressed, this, [this] { m_dragStartFraction = m_card->fraction(); });
    connect(handle, &SheetHandle::dragged, this,
        [this](int dy) { m_card->setFraction(fractionAfterDrag(m_dragStartFraction, dy)); });
    // While dragging, the card just follows the finger; whether the sheet closes is decided on
    // release.
    connect(handle, &SheetHandle::released, this,
        [this](int dy) { settleDrag(fractionAfterDrag(m_dragStartFraction, dy)); });
    column->addWidget(handle);

    auto *header = new QHBoxLayout;
    header->addWidget(CrmParts::iconLabel(CrmIcons::Shape::Person, QivTheme::primary(), 22, m_card));
    auto *name = new QLabel(m_card);
    name->setObjectName(QStringLiteral("customerNameLabel"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(QivTheme::textFont(15, QFont::Bold));
    const QString fullName = m_customer.name;
    name->setText(name->fontMetrics().elidedText(fullName, Qt::ElideRight, 320));
    name->setToolTip(fullName);
    header->addWidget(name, 1);
    m_count = CrmParts::captionLabel(QString(), m_card);
    m_count->setObjectName(QStringLiteral("countLabel"));
    header->addWidget(m_count);
    column->addLayout(header);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(
        statChip(CrmIcons::Shape::Star, QStringLiteral("%1 poin").arg(m_customer.points), CrmParts::kAmber, m_card), 1);
    chips->addWidget(statChip(CrmIcons::Shape::Bag, formatRp(m_customer.totalSpent), QivTheme::primary(), m_card), 1);
    chips->addWidget(statChip(CrmIcons::Shape::Repeat, QStringLiteral("%1 kunjungan").arg(m_customer.visitCount),
                         CrmParts::kGreen, m_card),
        1);
    column->addLayout(chips);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    m_salesTab = new QPushButton(QStringLiteral("Transaksi"), m_card);
    m_salesTab->setObjectName(QStringLiteral("salesTab"));
    m_notesTab = new QPushButton(QStringLiteral("Riwayat Pelanggan"), m_card);
    m_notesTab->setObjectName(QStringLiteral("notesTab"));
    for (QPushButton *tab : { m_salesTab, m_notesTab }) {
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(38);
        tabs->addWidget(tab, 1);
    }
    connect(m_salesTab, &QPushButton::clicked, this, [this] { selectTab(0); });
    connect(m_notesTab, &QPushButton::clicked, this, [this] { selectTab(1); });
    column->addLayout(tabs);

    // Page 0 is the sales and page 1 the notes, matching the values of m_tab, which redrawTabs
    // passes on as the page index.
    m_pages = new QStackedWidget(m_card);
    // Sales page.
    auto *salesPage = new QWidget(m_pages);
    auto *salesColumn = new QVBoxLayout(salesPage);
    salesColumn->setContentsMargins(0, 0, 0, 0);
    auto *filter = new QHBoxLayout;
    m_startBox = historyDateBox(QStringLiteral("startDateBox"), salesPage);
    connect(m_startBox, &QPushButton::clicked, this, &CustomerHistorySheet::pickStartDate);
    filter->addWidget(m_startBox, 1);
    filter->addWidget(CrmParts::captionLabel(QStringLiteral("–"), salesPage));
    m_endBox = historyDateBox(QStringLiteral("endDateBox"), salesPage);
    connect(m_endBox, &QPushButton::clicked, this, &CustomerHistorySheet::pickEndDate);
    filter->addWidget(m_endBox, 1);
    m_clearDates = CrmParts::iconButton(
        CrmIcons::Shape::Close, QivTheme::error(), QStringLiteral("clearDatesButton"), salesPage, 36);
    connect(m_clearDates, &QPushButton::clicked, this, &CustomerHistorySheet::clearDates);
    filter->addWidget(m_clearDates);
    salesColumn->addLayout(filter);
    // Pages are added in the order spinner 0, list 1, empty 2, and redrawSales selects them by
    // these numbers.
    m_salesBody = new QStackedWidget(salesPage);
    m_salesBody->addWidget(historySpinnerPage(m_salesBody));
    m_salesBody->addWidget(historyScrollPage(m_salesList, QStringLiteral("salesList"), m_salesBody));
    auto *salesEmpty = new QWidget(m_salesBody);
    auto *salesEmptyColumn = new QVBoxLayout(salesEmpty);
    salesEmptyColumn->addStretch(1);
    salesEmptyColumn->addWidget(
        CrmParts::iconLabel(CrmIcons::Shape::Receipt, QivTheme::textFaint(), 44, salesEmpty), 0, Qt::AlignCenter);
    // The text is left empty here because it depends on whether a period is chosen; redrawSales
    // sets it.
    m_salesEmpty = CrmParts::captionLabel(QString(), salesEmpty);
    m_salesEmpty->setObjectName(QStringLiteral("salesEmptyLabel"));
    salesEmptyColumn->addWidget(m_salesEmpty, 0, Qt::AlignCenter);
    salesEmptyColumn->addStretch(2);
    m_salesBody->addWidget(salesEmpty);
    salesColumn->addWidget(m_salesBody, 1);
    m_pages->addWidget(salesPage);

    // Notes page.
    auto *notesPage = new QWidget(m_pages);
    auto *notesColumn = new QVBoxLayout(notesPage);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QHBoxLayout;
    auto *headingText = new QLabel(QStringLiteral("Catatan Pelanggan"), notesPage);
    headingText->setFont(QivTheme::textFont(13, QFont::DemiBold));
    heading->addWidget(headingText, 1);
    QPushButton *add = CrmParts::textButton(
        QStringLiteral("Tambah"), QStringLiteral("addNoteButton"), notesPage, QivTheme::primary(), true);
    connect(add, &QPushButton::clicked, this, &CustomerHistorySheet::showAddNoteDialog);
    heading->addWidget(add);
    notesColumn->addLayout(heading);
    // The same page order as for the sales: spinner 0, list 1, empty 2, as redrawNotes expects.
    m_notesBody = new QStackedWidget(notesPage);
    m_notesBody->addWidget(historySpinnerPage(m_notesBody));
    m_notesBody->addWidget(historyScrollPage(m_notesList, QStringLiteral("notesList"), m_notesBody));
    auto *notesEmpty = new QWidget(m_notesBody);
    notesEmpty->setObjectName(QStringLiteral("notesEmpty"));
    auto *notesEmptyColumn = new QVBoxLayout(notesEmpty);
    notesEmptyColumn->addStretch(1);
    notesEmptyColumn->addWidget(
        CrmParts::iconLabel(CrmIcons::Shape::Note, QivTheme::textFaint(), 44, notesEmpty), 0, Qt::AlignCenter);
    notesEmptyColumn->addWidget(
        CrmParts::captionLabel(QStringLiteral("Belum ada catatan"), notesEmpty), 0, Qt::AlignCenter);
    QPushButton *addFirst = CrmParts::textButton(QStringLiteral("Tambah Catatan Pertama"),
        QStringLiteral("addFirstNoteButton"), notesEmpty, QivTheme::primary(), true);
    connect(addFirst, &QPushButton::clicked, this, &CustomerHistorySheet::showAddNoteDialog);
    notesEmptyColumn->addWidget(addFirst, 0, Qt::AlignCenter);
    notesEmptyColumn->addStretch(2);
    m_notesBody->addWidget(notesEmpty);
    notesColumn->addWidget(m_notesBody, 1);
    m_pages->addWidget(notesPage);
    column->addWidget(m_pages, 1);

    // The redraws come last because they touch widgets from all parts of the layout above. The
    // notes have not been read yet, so they are drawn as empty until their tab is first opened.
    redrawTabs();
    redrawFilter();
    redrawSales();
    redrawNotes();
}

void CustomerHistorySheet::showEvent(QShowEvent *event)
{
    QivModalBarrier::showEvent(event);
    // A widget can be shown more than once, for example after being hidden, but the automatic
    // reload belongs to the first showing alone.
    if (m_firstReloadScheduled)
        return;
    m_firstReloadScheduled = true;
    // Starts on the next pass of the event loop, after this event has been handled. With the sheet
    // as context, the timer is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { reload(); });
}

// A whole drag in one step, measured from the card's current height and settled as if the handle
// had been released.
void CustomerHistorySheet::dragBy(int dy)
{
    settleDrag(fractionAfterDrag(m_card->fraction(), dy));
}

// Converts a vertical movement in pixels into a share of the sheet's height. Downward is positive
// and lowers the card: from 0.6, a drag of 200 on a height of 800 gives 0.6 - 0.25 = 0.35, and
// -200 gives 0.85. The lower limit of 1 avoids a division by zero before the sheet has a height.
qreal CustomerHistorySheet::fractionAfterDrag(qreal from, int dy) const
{
    return from - qreal(dy) / qMax(1, height());
}

void CustomerHistorySheet::settleDrag(qreal fraction)
{
    // A release must pass the lowest height by more than 0.1 to close the sheet, so a slightly
    // long drag does not dismiss it. If kLowest were 0.4, a release at 0.35 would keep the sheet
    // and one at 0.25 would close it.
    if (fraction < kLowest - 0.1) {
        reject();
        return;
    }
    m_card->setFraction(fraction);
}

void CustomerHistorySheet::redrawHeader()
{
    // Counts the rows held now. During a reload m_sales still holds the previous rows, so the old
    // count stays until the new ones arrive.
    m_count->setText(QStringLiteral("%1 transaksi").arg(m_sales.size()));
}

void CustomerHistorySheet::redrawTabs()
{
    // The style is filled in two steps: this arg replaces %1 with the colour and leaves %2 for the
    // corners, which differ between the two buttons.
    const QString chosen = QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                          "font-weight: 600; border-radius: %2; }")
                               .arg(QivTheme::primary().name());
    const QString other
        = QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; color: %1; border: none; "
                                       "border-radius: %2; }"))
              .arg(QivTheme::textSecondary().name());
    // The value completes "border-radius:" and then adds rules of its own: all corners become 0px,
    // and the two outer ones are rounded again to 10px. Together the buttons look like one bar
    // with rounded ends.
    const QString left = QStringLiteral("0px; border-top-left-radius: 10px; border-bottom-left-radius: 10px");
    const QString right = QStringLiteral("0px; border-top-right-radius: 10px; border-bottom-right-radius: 10px");
    m_salesTab->setStyleSheet((m_tab == 0 ? chosen : other).arg(left));
    m_notesTab->setStyleSheet((m_tab == 1 ? chosen : other).arg(right));
    m_pages->setCurrentIndex(m_tab);
}

void CustomerHistorySheet::selectTab(int tab)
{
    // Any number other than 1 selects the sales, which keeps m_tab valid as a page index.
    m_tab = tab == 1 ? 1 : 0;
    redrawTabs();
    // Notes are read when their tab is first opened. A list that came back empty is read again on
    // each later selection, while one with rows is kept until a note is added or deleted.
    if (m_tab == 1 && m_notes.isEmpty() && !m_loadingNotes)
        reloadNotes();
}

void CustomerHistorySheet::redrawFilter()
{
    // One drawing rule for both boxes: a chosen date is shown in the primary colour on a light
    // tint, and a missing one as a faint placeholder.
    const auto drawBox = [](QPushButton *box, const std::optional<QDate> &date, const QString &placeholder) {
        box->setIcon(
            CrmIcons::icon(CrmIcons::Shape::Calendar, date ? QivTheme::primary() : QivTheme::textSecondary(), 16));
        box->setText(date ? CustomerHistoryFormat::fmtDate(*date) : placeholder);
        box->setStyleSheet(date
                ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 600; "
                                 "border: 1px solid %2; border-radius: 8px; padding: 0 8px; }")
                      .arg(CrmParts::tint(QivTheme::primary(), 0.08).name(), QivTheme::primary().name())
                : QivTheme::css(
                    QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid @borderStrong; "
                                   "border-radius: 8px; padding: 0 8px; }"))
                      .arg(QivTheme::textFaint().name()));
    };
    drawBox(m_startBox, m_startDate, QStringLiteral("Mulai"));
    drawBox(m_endBox, m_endDate, QStringLiteral("Hingga"));
    // The clear control appears as soon as either end of the period is set, since one end alone
    // already filters.
    m_clearDates->setVisible(m_startDate || m_endDate);
}

void CustomerHistorySheet::redrawSales()
{
    redrawHeader();
    // The spinner covers the list while a fetch runs, and the old rows stay untouched behind it
    // until the redraw that ends the reload.
    if (m_loadingSales) {
        m_salesBody->setCurrentIndex(0);
        return;
    }
    clearHistoryList(m_salesList);
    if (m_sales.isEmpty()) {
        // With a period chosen, an empty result speaks about that period; without one it says that
        // there are no transactions yet.
        m_salesEmpty->setText(m_startDate || m_endDate ? QStringLiteral("Tidak ada transaksi di periode ini")
                                                       : QStringLiteral("Belum ada transaksi"));
        m_salesBody->setCurrentIndex(2);
        return;
    }
    QWidget *body = m_salesList->parentWidget();
    for (qsizetype i = 0; i < m_sales.size(); ++i) {
        const CustomerSaleRecord &sale = m_sales.at(i);
        // Dividers go between rows and not above the first, so three sales get two dividers.
        // Divider and row are both inserted just before the stretch, which keeps them in order.
        if (i > 0)
            m_salesList->insertWidget(m_salesList->count() - 1, CrmParts::divider(body, 16));
        auto *row = new QFrame(body);
        row->setObjectName(QStringLiteral("saleRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 8, 4, 8);
        line->setSpacing(10);
        auto *tile = CrmParts::iconLabel(CrmIcons::Shape::Receipt, QivTheme::primary(), 20, row);
        line->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(sale.orderNumber.value_or(QStringLiteral("-")), row);
        title->setObjectName(QStringLiteral("orderNumberLabel"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(QivTheme::textFont(12, QFont::DemiBold));
        texts->addWidget(title);
        const QString summary = CustomerHistoryFormat::itemSummary(sale.items);
        // A sale whose items give no summary gets no second line instead of an empty label.
        if (!summary.isEmpty()) {
            auto *items = CrmParts::captionLabel(summary, row);
            items->setObjectName(QStringLiteral("itemSummaryLabel"));
            texts->addWidget(items);
        }
        line->addLayout(texts, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(2);
        auto *total = new QLabel(formatRp(sale.grandTotal), row);
        total->setObjectName(QStringLiteral("totalLabel"));
        total->setAlignment(Qt::AlignRight);
        right->addWidget(total);
        auto *date = CrmParts::captionLabel(CustomerHistoryFormat::dateTimeText(sale.createdAt, "  "), row);
        date->setObjectName(QStringLiteral("dateLabel"));
        date->setAlignment(Qt::AlignRight);
        right->addWidget(date);
        line->addLayout(right);
        m_salesList->insertWidget(m_salesList->count() - 1, row);
    }
    m_salesBody->setCurrentIndex(1);
}

void CustomerHistorySheet::redrawNotes()
{
    if (m_loadingNotes) {
        m_notesBody->setCurrentIndex(0);
        return;
    }
    // Cleared before the check for an empty list, so that rows of deleted notes do not linger on
    // the hidden page.
    clearHistoryList(m_notesList);
    if (m_notes.isEmpty()) {
        m_notesBody->setCurrentIndex(2);
        return;
    }
    QWidget *body = m_notesList->parentWidget();
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        const CustomerNoteRecord &note = m_notes.at(i);
        if (i > 0)
            m_notesList->insertWidget(m_notesList->count() - 1, CrmParts::divider(body, 16));
        auto *row = new QFrame(body);
        row->setObjectName(QStringLiteral("noteRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 8, 4, 8);
        line->setSpacing(10);
        line->addWidget(CrmParts::iconLabel(CrmIcons::Shape::Note, CrmParts::kOrange, 20, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *content = new QLabel(note.content, row);
        content->setObjectName(QStringLiteral("noteContentLabel"));
        // Note text is free input, so it is shown literally and never read as rich text.
        content->setTextFormat(Qt::PlainText);
        content->setWordWrap(true);
        texts->addWidget(content);
        auto *time = CrmParts::captionLabel(
            QStringLiteral("Diperbarui: ") + CustomerHistoryFormat::dateTimeText(note.updatedAt, " "), row);
        time->setObjectName(QStringLiteral("noteTimeLabel"));
        texts->addWidget(time);
        line->addLayout(texts, 1);
        // The click handler needs its own copy of the id, because note refers into m_notes, which
        // reloadNotes replaces.
        const QString noteId = note.id;
        QPushButton *remove
            = CrmParts::iconButton(CrmIcons::Shape::Bin, QivTheme::error(), QStringLiteral("deleteNoteButton"), row);
        connect(remove, &QPushButton::clicked, this, [this, noteId] { deleteNote(noteId); });
        line->addWidget(remove);
        m_notesList->insertWidget(m_notesList->count() - 1, row);
    }
    m_notesBody->setCurrentIndex(1);
}

// The coroutine starts running at once and continues even if the returned task is dropped, so the
// date methods can call this without waiting, while other callers may await the end.
QCoro::Task<void> CustomerHistorySheet::reload()
{
    return runReload(this);
}

// Static, with the sheet as a guarded pointer held in the coroutine's frame, because the sheet can
// be closed and destroyed while the fetch is awaited.
QCoro::Task<void> CustomerHistorySheet::runReload(QPointer<CustomerHistorySheet> self)
{
    // Each reload takes the next number. If reload 4 is still waiting when a date change starts
    // reload 5, then 4 finds 5 in the member on its return and stops, whichever answer comes
    // first.
    const int generation = ++self->m_reloadGeneration;
    self->m_loadingSales = true;
    self->redrawSales();
    const QDate today = Clock::now().date();
    // An unset start means kDefaultDays before today and an unset end means today, so the cloud is
    // always asked for a bounded period. An end date in the past does not move the default start.
    const QString from
        = self->m_startDate.value_or(today.addDays(-kDefaultDays)).toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = self->m_endDate.value_or(today).toString(QStringLiteral("yyyy-MM-dd"));
    ApiSyncService *api = self->m_with.api;
    const Result<QList<CustomerSaleRecord>> fetched = co_await api->fetchCustomerTransactions(self->m_id, from, to);
    // self is tested first because the generation is read through it. An outdated reload leaves
    // the loading flag alone; the newer one still needs the spinner and will clear it.
    if (!self || generation != self->m_reloadGeneration)
        co_return;
    QList<CustomerSaleRecord> rows;
    if (fetched) {
        // A successful answer is taken even when it is empty; the local records are used on
        // failure alone.
        rows = *fetched;
    } else {
        QIV_DEBUG("Customers") << "Customer history from the cloud failed, local sales instead: "
                + fetched.errorMessage();
        rows = self->queryLocal();
    }
    self->m_sales = rows;
    self->m_loadingSales = false;
    // Counts the reloads that delivered rows, from the cloud or locally; the outdated ones
    // returned earlier and are not included.
    ++self->m_reloadsDone;
    self->redrawSales();
}

// Passes the dates as they are, unset ones included, rather than the default period of the cloud
// request. A failed read is logged and gives an empty list, so the sheet shows its empty state
// instead of staying on the spinner.
QList<CustomerSaleRecord> CustomerHistorySheet::queryLocal()
{
    const Result<QList<CustomerSaleRecord>> rows
        = m_with.records->salesBetween(m_serverId, m_bareId, m_startDate, m_endDate, kLocalRows);
    if (!rows) {
        QIV_WARN("Customers") << "Customer history read failed: " + rows.errorMessage();
        return {};
    }
    return *rows;
}

void CustomerHistorySheet::setStartDate(const std::optional<QDate> &date)
{
    m_startDate = date;
    // The box is redrawn before the reload starts, so the new date is visible while the spinner
    // runs. A reload still waiting is outdated from here on.
    redrawFilter();
    reload();
}

void CustomerHistorySheet::setEndDate(const std::optional<QDate> &date)
{
    m_endDate = date;
    redrawFilter();
    reload();
}

// Resets both ends before a single reload; going through the two setters would start two fetches.
void CustomerHistorySheet::clearDates()
{
    m_startDate.reset();
    m_endDate.reset();
    redrawFilter();
    reload();
}

// The calendar blocks until it is answered, and the sheet may be gone by then, hence the guarded
// pointer. A dismissed calendar returns nothing and leaves the filter and the rows as they were.
void CustomerHistorySheet::pickStartDate()
{
    const QPointer<CustomerHistorySheet> self(this);
    const std::optional<QDate> picked = m_with.pickDate(this,
        { QStringLiteral("Mulai Tanggal"), QDate(2020, 1, 1), Clock::now().date(),
            m_startDate.value_or(Clock::now().date()) });
    if (self && picked)
        setStartDate(*picked);
}

void CustomerHistorySheet::pickEndDate()
{
    const QPointer<CustomerHistorySheet> self(this);
    const std::optional<QDate> picked = m_with.pickDate(this,
        { QStringLiteral("Hingga Tanggal"), QDate(2020, 1, 1), Clock::now().date(),
            m_endDate.value_or(Clock::now().date()) });
    if (self && picked)
        setEndDate(*picked);
}

// Reads the notes synchronously, so m_notes and the rows are up to date when this returns;
// saveNote and deleteNote rely on that before they report success.
void CustomerHistorySheet::reloadNotes()
{
    m_loadingNotes = true;
    redrawNotes();
    const Result<QList<CustomerNoteRecord>> rows = m_with.records->notesOf(m_serverId, m_bareId);
    if (rows) {
        m_notes = *rows;
    } else {
        // The spinner must not stay; an unreadable list shows as empty.
        QIV_WARN("Customers") << "Customer notes read failed: " + rows.errorMessage();
        m_notes.clear();
    }
    m_loadingNotes = false;
    redrawNotes();
}

void CustomerHistorySheet::showAddNoteDialog()
{
    // Several buttons lead here, and while a note dialog is alive another tap does nothing.
    if (m_noteDialog)
        return;
    const QPointer<CustomerHistorySheet> self(this);
    m_noteDialog = new AddNoteDialog(this, [self](const QString &text) {
        if (self)
            self->saveNote(text);
    });
    // The dialog destroys itself after closing, which also turns m_noteDialog null and allows the
    // next one.
    connect(m_noteDialog, &QDialog::finished, m_noteDialog, &QObject::deleteLater);
    m_noteDialog->open();
}

// Stores the note locally, asks for a push, rereads the list and then tells the cashier the
// result. The loading dialog is finished before either message, so the two are not stacked.
void CustomerHistorySheet::saveNote(const QString &text)
{
    const QPointer<CustomerHistorySheet> self(this);
    const QString now = IsoTime::nowLocalIso();
    // The id comes from the clock in milliseconds, for example "cn_1700000000000", so it needs no
    // answer from the cloud. Two notes would share an id only if made in the same millisecond.
    const QString id = QStringLiteral("cn_%1").arg(Clock::currentMSecsSinceEpoch());
    // Held as a guarded pointer because the loading dialog may be destroyed before this method is
    // done with it.
    QPointer<QivLoadingDialog> loading = QivDialog::showLoading(this, QStringLiteral("Menyimpan catatan..."));
    const Result<void> written = m_with.records->insertNote(id, m_id, text, now);
    if (!written) {
        QIV_WARN("Customers") << "Customer note insert failed: " + written.errorMessage();
        if (loading)
            loading->finish();
        m_with.ask(this, QStringLiteral("Gagal"), QStringLiteral("Catatan pelanggan gagal disimpan, coba lagi."),
            QivDialogType::error, QStringLiteral("OK"), std::nullopt);
        return;
    }
    // The push is requested after the insert has succeeded, so that the cycle it starts can find
    // the new note.
    m_with.requestPush();
    reloadNotes();
    if (loading)
        loading->finish();
    // Finishing the loading dialog is the last step before the message, so the sheet is checked
    // here before m_with is used again.
    if (!self)
        return;
    m_with.ask(this, QStringLiteral("Berhasil"), QStringLiteral("Catatan pelanggan berhasil disimpan."),
        QivDialogType::success, QStringLiteral("OK"), std::nullopt);
}

// Asks, marks the note as deleted and rereads the list. Any answer other than a clear
// confirmation, a dismissal included, leaves the note alone.
void CustomerHistorySheet::deleteNote(const QString &noteId)
{
    const QPointer<CustomerHistorySheet> self(this);
    const std::optional<bool> yes
        = m_with.ask(this, QStringLiteral("Hapus Catatan?"), QStringLiteral("Catatan ini akan dihapus permanen."),
            QivDialogType::error, QStringLiteral("Hapus"), QStringLiteral("Batal"));
    if (!self || yes != true)
        return;
    // The note is marked rather than removed on the spot, and the push requested below follows
    // once the mark is stored. If marking fails, there is no push and no reload, so the row stays
    // visible.
    const Result<void> marked = m_with.records->markNoteDeleted(noteId);
    if (!marked) {
        QIV_WARN("Customers") << "Customer note delete failed: " + marked.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Catatan gagal dihapus"), QivDialogType::error);
        return;
    }
    m_with.requestPush();
    reloadNotes();
    QivSnackBar::show(this, QStringLiteral("Catatan dihapus"), QivDialogType::success, 3000);
}
