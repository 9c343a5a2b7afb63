/*
 * Shows the restaurant's tables as a filterable grid of cards and runs the flows that start from
 * one, such as a new order, a move or a split. The order provider is the source of the data: its
 * changed signal redraws chips, cards and summary, and the flows act through it. A typical flow is
 * a coroutine that opens a dialog, waits for it, calls the provider and then shows a notice or
 * returns to the selling page. The screen can be closed or destroyed during a wait, so flows check
 * a guarded pointer and isShown() before they go on.
 */
#include "features/tables/table_screen.h"

#include "cloud/api_sync_service.h"
#include "features/tables/convert_free_table_dialog.h"
#include "features/tables/new_table_order_dialog.h"
#include "features/tables/split_table_dialog.h"
#include "features/tables/table_actions_sheet.h"
#include "features/tables/table_card.h"
#include "features/tables/table_choice_dialog.h"
#include "features/tables/table_dialog_parts.h"
#include "features/tables/table_icons.h"
#include "features/tables/table_list_dialog.h"
#include "models/order_constants.h"
#include "orders/floor_plan.h"
#include "orders/order_provider.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_menu.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/supervisor_auth_dialog.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum NoticeKind { Neutral, Green, Red };

const QString kCustomerLimitLog = QStringLiteral("customer picker: ");
constexpr int kPickerCustomerLimit = 200;

// Maps a key of the action menu to the title of its table picker. Any key other than the first
// three gets the title for emptying a table, so a new action needs its own branch here.
QString tableMenuTitle(const QString &action)
{
    if (action == QLatin1String("pindah"))
        return QStringLiteral("Pilih meja sumber (pindah dari)");
    if (action == QLatin1String("gabung"))
        return QStringLiteral("Pilih meja sumber (gabung dari)");
    if (action == QLatin1String("pisah"))
        return QStringLiteral("Pilih meja yang akan dipisah");
    return QStringLiteral("Pilih meja yang ingin dikosongkan");
}

} // namespace

TableScreen::TableScreen(Collaborators collaborators, bool openedFromPos, QWidget *parent)
    : QWidget(parent),
      m_with(std::move(collaborators)),
      m_openedFromPos(openedFromPos),
      m_selectedZone(FloorPlan::kAllZones)
{
    setObjectName(QStringLiteral("tableScreen"));
    setStyleSheet(QivTheme::css(QStringLiteral("QWidget#tableScreen { background: @background; }"
                                               "QPushButton#summaryBar { background: white; border: none;"
                                               " border-top: 1px solid @border; }"
                                               "QWidget#plainHeader { background: white;"
                                               " border-bottom: 1px solid @border; }"
                                               "QPushButton#zoneChip { background: white; color: @textOnSurface;"
                                               " border: 1px solid @border; border-radius: 17px; padding: 0 14px;"
                                               " font-weight: 600; }"
                                               "QPushButton#zoneChip:checked { background: @primary; color: white;"
                                               " border-color: @primary; }")));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    build();
    // The provider may be null; the drawing methods then work with empty lists and zero counts.
    if (m_with.orders)
        connect(m_with.orders, &OrderProvider::changed, this, &TableScreen::redraw);
    redraw();
}

TableScreen::~TableScreen() = default;

// True while the screen is visible and has not handed over to the selling page. m_left is checked
// besides visibility because it is set before the hand-over, while the screen may still be
// visible; a flow that wakes up then must not show a notice or navigate a second time.
bool TableScreen::isShown() const
{
    return !m_left && isVisible();
}

// --- building -------------------------------------------------------------------

void TableScreen::build()
{
    // Builds the fixed widgets from top to bottom: header, filter row, grid or empty state,
    // summary bar. Chips and cards are left out here; redraw() fills them in afterwards.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Back and Refresh are made before the header, since either kind of header takes them over.
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolTip(QStringLiteral("Kembali"));
    m_back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::textOnSurface(), 22));
    m_back->setFixedSize(40, 40);
    m_back->setFlat(true);
    m_back->setProperty("qivRole", QStringLiteral("icon"));
    connect(m_back, &QPushButton::clicked, this, &TableScreen::goBack);
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(QStringLiteral("Muat ulang meja"));
    m_refresh->setIcon(TableIcons::icon(TableIcons::Shape::Refresh, QivTheme::textOnSurface(), 22));
    m_refresh->setFixedSize(40, 40);
    m_refresh->setFlat(true);
    m_refresh->setProperty("qivRole", QStringLiteral("icon"));
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_with.orders)
            m_with.orders->loadTablesFromDb();
    });
    m_back->setVisible(m_openedFromPos);
    // The full header needs all four of these collaborators; if one is null, the plain bar with
    // the same two buttons stands in.
    if (m_with.header.sync && m_with.header.printers && m_with.header.connectivity && m_with.header.outlet)
        column->addWidget(new QivHeader(m_with.header, m_back, { m_refresh }, this));
    else
        column->addWidget(buildPlainHeader());

    // Filter row: chips, search and the action menu.
    m_filterArea = new QWidget(this);
    m_filterArea->setObjectName(QStringLiteral("filterArea"));
    m_filterLayout = new QGridLayout(m_filterArea);
    m_filterLayout->setContentsMargins(16, 12, 16, 4);
    m_filterLayout->setHorizontalSpacing(8);
    m_filterLayout->setVerticalSpacing(8);

    auto *chipHost = new QWidget;
    m_chipRow = new QHBoxLayout(chipHost);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(8);
    m_chipScroll = new QScrollArea(m_filterArea);
    m_chipScroll->setObjectName(QStringLiteral("chipScroll"));
    m_chipScroll->setWidget(chipHost);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setFixedHeight(40);
    QivTheme::setRole(m_chipScroll, QivTheme::Role::ClearScroll);

    m_searchField = new QLineEdit(m_filterArea);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Cari meja..."));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumHeight(38);
    m_searchField->addAction(
        TableIcons::icon(TableIcons::Shape::Search, QivTheme::textSecondary(), 16), QLineEdit::LeadingPosition);
    // Typing goes straight to setSearchText(), which filters the grid on each change.
    connect(m_searchField, &QLineEdit::textChanged, this, &TableScreen::setSearchText);

    m_menuButton = new QToolButton(m_filterArea);
    m_menuButton->setObjectName(QStringLiteral("actionMenuButton"));
    m_menuButton->setToolTip(QStringLiteral("Aksi Meja"));
    m_menuButton->setIcon(TableIcons::icon(TableIcons::Shape::More, QivTheme::textOnSurface(), 22));
    m_menuButton->setFixedSize(40, 40);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QivMenu(m_menuButton);
    menu->setObjectName(QStringLiteral("tableActionMenu"));
    m_menu = menu;
    // The key is what travels on: it picks the colour here, the dialog title in tableMenuTitle()
    // and the flow in showSelectTableForAction(). Those compare literal strings, so a key changed
    // here must change there too.
    const struct
    {
        const char *key;
        const char *label;
        TableIcons::Shape icon;
    } entries[] = { { "pindah", "Pindah Meja", TableIcons::Shape::Move },
        { "gabung", "Gabung Meja", TableIcons::Shape::Merge }, { "pisah", "Pisah Meja", TableIcons::Shape::Split },
        { "kosongkan", "Kosongkan Meja", TableIcons::Shape::Clear } };
    for (const auto &entry : entries) {
        const QString key = QString::fromLatin1(entry.key);
        const bool red = key == QLatin1String("kosongkan");
        const QColor colour = red ? TableDialogParts::kOccupied : QivTheme::textOnSurface();
        QAction *action = menu->addRow(TableIcons::pixmap(entry.icon, colour, 20, devicePixelRatioF()),
            QString::fromUtf8(entry.label), colour, red);
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] { showSelectTableForAction(key); });
    }
    m_menuButton->setMenu(m_menu);
    column->addWidget(m_filterArea);

    // The grid of cards, or the empty state.
    m_gridHost = new QWidget;
    m_gridHost->setObjectName(QStringLiteral("gridHost"));
    auto *gridColumn = new QVBoxLayout(m_gridHost);
    gridColumn->setContentsMargins(16, 8, 16, 16);
    m_grid = new QGridLayout;
    m_grid->setSpacing(kCardSpacing);
    // Keeps a single row, or a short last one, at the top left instead of spreading the cards over
    // the area.
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    gridColumn->addLayout(m_grid);
    gridColumn->addStretch(1);
    m_gridScroll = new QScrollArea(this);
    m_gridScroll->setObjectName(QStringLiteral("gridScroll"));
    m_gridScroll->setWidget(m_gridHost);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(m_gridScroll, QivTheme::Role::ClearScroll);
    column->addWidget(m_gridScroll, 1);
    // Resizes of the viewport reach eventFilter(), which lays the cards out again.
    m_gridScroll->viewport()->installEventFilter(this);

    // Shares its place with the grid; redrawGrid() shows one of the two and hides the other.
    m_emptyState = new QWidget(this);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto *emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel(m_emptyState);
    emptyIcon->setPixmap(TableIcons::pixmap(TableIcons::Shape::Table, QivTheme::textFaint(), 56, devicePixelRatioF()));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto *emptyText = new QLabel(QStringLiteral("Tidak ada meja"), m_emptyState);
    emptyText->setObjectName(QStringLiteral("emptyLabel"));
    QivTheme::setRole(emptyText, QivTheme::Role::Caption);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    column->addWidget(m_emptyState, 1);

    // Summary bar.
    m_summary = new QPushButton(this);
    m_summary->setObjectName(QStringLiteral("summaryBar"));
    m_summary->setCursor(Qt::PointingHandCursor);
    m_summary->setMinimumHeight(48);
    auto *summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(16, 8, 16, 8);
    m_summaryLabel = new QLabel(m_summary);
    m_summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    // Rich text is needed for the coloured counts that redrawSummary() writes.
    m_summaryLabel->setTextFormat(Qt::RichText);
    // Mouse events pass through the label, and through the arrow below, to the button beneath, so
    // a click on either toggles the bar too.
    m_summaryLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    summaryRow->addWidget(m_summaryLabel, 1);
    m_summaryArrow = new QLabel(m_summary);
    m_summaryArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    summaryRow->addWidget(m_summaryArrow);
    connect(m_summary, &QPushButton::clicked, this, &TableScreen::toggleSummary);
    column->addWidget(m_summary);

    // Comes last, as it moves the chip area, the search field and the menu button, which must
    // exist by then.
    placeFilterRow();
}

// Puts a title between Back and Refresh. It adds the existing buttons rather than new ones, so
// their click connections from build() still hold.
QWidget *TableScreen::buildPlainHeader()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("plainHeader"));
    bar->setFixedHeight(QivHeader::kHeight);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 8, 0);
    row->addWidget(m_back);
    auto *title = new QLabel(QStringLiteral("Meja"), bar);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    row->addWidget(title, 1);
    row->addWidget(m_refresh);
    return bar;
}

// Lays the filter widgets out on one line, or on two when the screen is narrower than
// kNarrowBelow. Runs from build() and again on each resize.
void TableScreen::placeFilterRow()
{
    const bool twoLines = width() < kNarrowBelow;
    // Nothing to do while the width stays on the same side of the limit. The count check lets the
    // first call through even if m_twoLines already has the right value, since the layout is still
    // empty then.
    if (twoLines == m_twoLines && m_filterLayout->count() > 0)
        return;
    m_twoLines = twoLines;
    m_filterLayout->removeWidget(m_chipScroll);
    m_filterLayout->removeWidget(m_searchField);
    m_filterLayout->removeWidget(m_menuButton);
    if (twoLines) {
        // Undoes setFixedWidth() of the one-line form, which sets both minimum and maximum;
        // otherwise the field would keep that width on its own line.
        m_searchField->setMinimumWidth(0);
        m_searchField->setMaximumWidth(QWIDGETSIZE_MAX);
        // Chips and menu share the first line, and the search field spans both columns of the
        // second.
        m_filterLayout->addWidget(m_chipScroll, 0, 0);
        m_filterLayout->addWidget(m_menuButton, 0, 1);
        m_filterLayout->addWidget(m_searchField, 1, 0, 1, 2);
    } else {
        m_searchField->setFixedWidth(kSearchWidth);
        m_filterLayout->addWidget(m_chipScroll, 0, 0);
        m_filterLayout->addWidget(m_searchField, 0, 1);
        m_filterLayout->addWidget(m_menuButton, 0, 2);
    }
    // The chips take the spare width in both forms.
    m_filterLayout->setColumnStretch(0, 1);
}

// --- drawing --------------------------------------------------------------------

void TableScreen::redraw()
{
    redrawChips();
    redrawGrid();
    redrawSummary();
}

// Brings the zone chips in line with the tables. The chip for all zones comes first, followed by
// the zone labels that FloorPlan finds.
void TableScreen::redrawChips()
{
    const QList<RestaurantTable> tables = m_with.orders ? m_with.orders->tables() : QList<RestaurantTable>();
    QStringList labels { FloorPlan::kAllZones };
    labels += FloorPlan::zoneLabels(tables);
    // If the chips already carry these labels, only the check marks are set. This also restores
    // the mark on a selected chip that was clicked again, as a checkable button turns itself off
    // on such a click.
    if (labels == zoneChipLabels()) {
        for (QPushButton *chip : std::as_const(m_chips))
            chip->setChecked(chip->text() == m_selectedZone);
        return;
    }
    // Deletion is deferred, because the rebuild may have been started by a click on one of these
    // chips whose handler is still running.
    for (QPushButton *chip : std::as_const(m_chips)) {
        m_chipRow->removeWidget(chip);
        chip->deleteLater();
    }
    m_chips.clear();
    // What remains is the stretch from the last build; left in, one more would pile up at each
    // rebuild.
    while (QLayoutItem *item = m_chipRow->takeAt(0))
        delete item;
    for (const QString &label : std::as_const(labels)) {
        auto *chip = new QPushButton(LiteralText::forButton(label));
        chip->setObjectName(QStringLiteral("zoneChip"));
        chip->setCheckable(true);
        chip->setChecked(label == m_selectedZone);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(34);
        connect(chip, &QPushButton::clicked, this, [this, label] { selectZone(label); });
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    m_chipRow->addStretch(1);
}

// Rounds the number of columns up, counting one gap with each card. With cards at most 200 wide, a
// gap of 10 and 500 of room, (500 + 10 + 209) / 210 gives 3 columns, and placeCards() makes each
// card (500 - 20) / 3 = 160 wide. Two columns would need cards of 245, which is too wide.
int TableScreen::columnCount() const
{
    // The 32 is the left and right margin of the grid column set in build(), 16 each; change them
    // together, here and in placeCards(). The result is at least 1, since the viewport may not
    // have a useful width yet.
    const int room = qMax(1, m_gridScroll->viewport()->width() - 32);
    // As many columns as it takes to keep every card at most its widest.
    return qMax(
        1, (room + kCardSpacing + TableCard::kMaxWidth + kCardSpacing - 1) / (TableCard::kMaxWidth + kCardSpacing));
}

// Matches the cards to the tables that pass the zone and search filters. A card whose table is
// still visible is kept and updated, a missing one is created, and what is left over is removed,
// so widgets survive a redraw.
void TableScreen::redrawGrid()
{
    const QList<RestaurantTable> tables = m_with.orders ? m_with.orders->tables() : QList<RestaurantTable>();
    const QList<Order> held = m_with.orders ? m_with.orders->holdOrders() : QList<Order>();
    const QList<RestaurantTable> visible = FloorPlan::visibleTables(tables, m_selectedZone, m_search);

    QHash<QString, TableCard *> kept;
    QList<TableCard *> order;
    for (const RestaurantTable &table : visible) {
        // The order the card stands for, if there is one; without it both amount and customer stay
        // empty.
        const std::optional<Order> shown = FloorPlan::cardOrder(table, held);
        const std::optional<double> amount = shown ? std::optional<double>(shown->grandTotal()) : std::nullopt;
        const std::optional<QString> customer = shown ? shown->customerName : std::nullopt;
        // take() removes the card from m_cards, so after the loop the hash holds just the cards
        // whose table is no longer shown.
        TableCard *card = m_cards.take(table.id);
        if (card) {
            card->setTable(table, amount, customer);
        } else {
            // A tap acts on the table the card shows at that moment.
            card = new TableCard(
                table, amount, customer,
                [this, id = table.id] {
                    // Looked up by id rather than captured as a pointer, because the card does not
                    // exist yet when this function is made.
                    if (TableCard *tapped = m_cards.value(id))
                        tapTable(tapped->table());
                },
                m_gridHost);
        }
        kept.insert(table.id, card);
        order.append(card);
    }
    for (TableCard *gone : std::as_const(m_cards)) {
        // Later: the tap that led here may still be running in that card.
        m_grid->removeWidget(gone);
        // Hidden at once, as the deletion waits for the event loop and the card would stay in view
        // until then.
        gone->hide();
        gone->deleteLater();
    }
    // m_cards finds a card by table id and m_cardOrder keeps the order of display. Both are
    // replaced before placeCards() runs, which would otherwise put removed cards back into the
    // grid.
    m_cards = kept;
    m_cardOrder = order;

    placeCards();
    const bool empty = order.isEmpty();
    m_gridScroll->setVisible(!empty);
    m_emptyState->setVisible(empty);
}

// Puts the cards into the grid row by row, at a width that fits the room. Runs after each change
// of the cards and on each resize of the viewport.
void TableScreen::placeCards()
{
    // Deletes the layout items only; the cards are children of the grid host and live on.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    const int columns = columnCount();
    m_placedColumns = columns;
    // Each card gets an equal share of the room that the gaps leave, capped at the widest allowed.
    // The loop below then raises it to at least 120, even if the row becomes wider than the
    // viewport.
    const int cardWidth = qMin(TableCard::kMaxWidth,
        (qMax(1, m_gridScroll->viewport()->width() - 32) - (columns - 1) * kCardSpacing) / columns);
    for (qsizetype i = 0; i < m_cardOrder.size(); ++i) {
        m_cardOrder[i]->setFixedWidth(qMax(120, cardWidth));
        // With 3 columns, the card at index 4 goes to row 1, column 1.
        m_grid->addWidget(m_cardOrder[i], int(i / columns), int(i % columns));
        m_cardOrder[i]->show();
    }
}

bool TableScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's width is known only once the scroll area has been laid out.
    if (watched == m_gridScroll->viewport() && event->type() == QEvent::Resize)
        placeCards();
    // The base class returns false, so the event still reaches the viewport itself.
    return QWidget::eventFilter(watched, event);
}

// Writes the bar's text and arrow for the current state. Collapsed, it shows a fixed title;
// expanded, it shows three counts read anew from the provider, or 0 without one.
void TableScreen::redrawSummary()
{
    if (!m_summaryExpanded) {
        m_summaryLabel->setText(QStringLiteral("Ringkasan meja"));
    } else {
        // Builds one part of the line, with the count in bold in the status colour: 4 free tables
        // read "Kosong : 4". The label is escaped because the result is shown as rich text.
        const auto entry = [](const QString &label, int count, const QColor &colour) {
            return label.toHtmlEscaped()
                + QStringLiteral(" : <b style='color:%1'>%2</b>").arg(colour.name()).arg(count);
        };
        const int available = m_with.orders ? m_with.orders->availableTableCount() : 0;
        const int occupied = m_with.orders ? m_with.orders->occupiedTableCount() : 0;
        const int reserved = m_with.orders ? m_with.orders->reservedTableCount() : 0;
        m_summaryLabel->setText(entry(QStringLiteral("Kosong"), available, TableDialogParts::kAvailable)
            + QStringLiteral("&nbsp;&nbsp;|&nbsp;&nbsp;")
            + entry(QStringLiteral("Terisi"), occupied, TableDialogParts::kOccupied)
            + QStringLiteral("&nbsp;&nbsp;|&nbsp;&nbsp;")
            + entry(QStringLiteral("Reservasi"), reserved, TableDialogParts::kReserved));
    }
    // The chevron is turned over while the bar is collapsed, so it points up then and down when
    // expanded.
    QPixmap arrow = QivIcons::pixmap(QivIcons::Shape::ChevronDown, QivTheme::textSecondary(), 18, devicePixelRatioF());
    if (!m_summaryExpanded)
        arrow = arrow.transformed(QTransform().rotate(180));
    m_summaryArrow->setPixmap(arrow);
    // Records the arrow's direction as a property, since it cannot easily be read back from a
    // pixmap.
    m_summaryArrow->setProperty("pointsDown", m_summaryExpanded);
}

// The bar's content as plain text, without the label's markup. The wording is built separately
// from redrawSummary(), so a change there must be made here as well.
QString TableScreen::summaryText() const
{
    if (!m_summaryExpanded)
        return QStringLiteral("Ringkasan meja");
    const int available = m_with.orders ? m_with.orders->availableTableCount() : 0;
    const int occupied = m_with.orders ? m_with.orders->occupiedTableCount() : 0;
    const int reserved = m_with.orders ? m_with.orders->reservedTableCount() : 0;
    return QStringLiteral("Kosong : %1  |  Terisi : %2  |  Reservasi : %3").arg(available).arg(occupied).arg(reserved);
}

// The texts as they stand on the buttons, in display order; redrawChips() compares them with the
// new labels to decide whether to rebuild.
QStringList TableScreen::zoneChipLabels() const
{
    QStringList labels;
    for (const QPushButton *chip : m_chips)
        labels.append(chip->text());
    return labels;
}

// Null when no chip shows that text.
QPushButton *TableScreen::zoneChip(const QString &label) const
{
    for (QPushButton *chip : m_chips) {
        if (chip->text() == label)
            return chip;
    }
    return nullptr;
}

QList<TableCard *> TableScreen::cards() const
{
    return m_cardOrder;
}

// Null for an unknown table and also for one that the zone or search filter leaves out, since only
// shown tables have a card.
TableCard *TableScreen::card(const QString &tableId) const
{
    return m_cards.value(tableId);
}

// isHidden() tells whether the empty state itself was switched off, so the answer holds even while
// the screen is not on show; isVisible() would be false then.
bool TableScreen::showsEmptyState() const
{
    return !m_emptyState->isHidden();
}

// Redraws everything, so that the check marks of the chips follow along with the grid.
void TableScreen::selectZone(const QString &label)
{
    m_selectedZone = label;
    redraw();
}

// Serves both typing and calls from code. Setting the field from here fires textChanged and comes
// back in with the same text; that inner call finds the field up to date, redraws the grid and
// returns, so the loop ends.
void TableScreen::setSearchText(const QString &text)
{
    m_search = text;
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    redrawGrid();
}

void TableScreen::toggleSummary()
{
    m_summaryExpanded = !m_summaryExpanded;
    redrawSummary();
}

void TableScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFilterRow();
}

void TableScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // Once, after the first frame: the floor may have changed while the
    // selling page was in front.
    QTimer::singleShot(0, this, [this] {
        // The timer is tied to this screen, so it does not fire if the screen is destroyed first.
        if (m_with.orders)
            m_with.orders->loadTablesFromDb();
    });
}

// --- leaving ----------------------------------------------------------------------

void TableScreen::goBack()
{
    navigateToPosAndRefresh();
}

void TableScreen::navigateToPosAndRefresh()
{
    if (!isShown())
        return;
    // Set before the callback runs, so a second call, or a flow that resumes during or after it,
    // finds isShown() false and stops. Without a callback the screen closes itself instead.
    m_left = true;
    if (m_with.returnToPos)
        m_with.returnToPos();
    else
        close();
}

// --- helpers ----------------------------------------------------------------------

QString TableScreen::cashierName() const
{
    // The name sent along when an order is created, split or joined; "Kasir" stands in when nobody
    // is signed in.
    if (m_with.auth && m_with.auth->currentUser())
        return m_with.auth->currentUser()->name;
    return QStringLiteral("Kasir");
}

// Takes the kind as an int; values other than Green and Red show as plain information.
void TableScreen::notice(const QString &message, int kind)
{
    const QivDialogType type = kind == Green ? QivDialogType::success
        : kind == Red                        ? QivDialogType::error
                                             : QivDialogType::info;
    QivSnackBar::show(this, message, type, kNoticeMs);
}

// --- flows ------------------------------------------------------------------------

void TableScreen::tapTable(const RestaurantTable &table)
{
    // A free table starts a new order, and a table in another state opens the action sheet. Both
    // coroutines run on by themselves: QCoro starts a task at once, and dropping the returned
    // object does not stop it.
    if (table.isAvailable())
        createNewOrder(table);
    else
        showTableActions(table);
}

// Asks for a customer, creates a dine-in order on the table and returns to the selling page. The
// table comes by value, since the coroutine outlives its caller and the card's own table can
// change meanwhile.
QCoro::Task<void> TableScreen::createNewOrder(RestaurantTable table)
{
    // Becomes null once the screen is destroyed. It is checked after a wait and before a member is
    // touched, as the screen may be gone by then.
    QPointer<TableScreen> self(this);
    OrderProvider *orders = m_with.orders;
    // Copied out, so that the function handed to the dialog does not depend on the screen.
    const auto pickerRows = m_with.customerPickerRows;
    NewTableOrderDialog::CustomerRows rows = [pickerRows]() -> std::optional<QList<CustomerRecord>> {
        // nullopt means that no list could be had: there is no source, or the read failed and was
        // logged. An empty list is passed on as a real answer.
        if (!pickerRows)
            return std::nullopt;
        Result<QList<CustomerRecord>> read = pickerRows(kPickerCustomerLimit);
        if (!read) {
            QIV_WARN("TableScreen") << kCustomerLimitLog + read.errorMessage();
            return std::nullopt;
        }
        return read.value();
    };
    QPointer<NewTableOrderDialog> dialog = new NewTableOrderDialog(this, table.name, rows);
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!self || !dialog)
        co_return;
    // The answers are read before the dialog is released, and the release comes before the early
    // return so that the cancel path frees it too.
    const bool start = dialog->result() == QDialog::Accepted;
    const QString typed = dialog->nameField()->text().trimmed();
    const std::optional<QString> customerId = dialog->customerId();
    dialog->deleteLater();
    if (!start || !isShown() || !orders)
        co_return;

    // Input of blanks alone counts as no name and becomes nullopt, not an empty name.
    const std::optional<QString> customerName = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    // The provider answers with a map. Its success entry decides, and its message, if filled, is
    // shown in place of the general failure text.
    const QVariantMap result = co_await orders->createOrderWithLock(
        QString(OrderTypes::DineIn), table.id, table.name, cashierName(), customerId, customerName);
    if (!self || !isShown())
        co_return;
    if (result.value(QStringLiteral("success")).toBool()) {
        navigateToPosAndRefresh();
        co_return;
    }
    const QString message = result.value(QStringLiteral("message")).toString();
    notice(message.isEmpty() ? QStringLiteral("Gagal membuat pesanan.") : message, Neutral);
}

// Opens the sheet of actions for a table and starts the flow chosen there. It needs the provider,
// whose held orders help decide whether joining is offered.
QCoro::Task<void> TableScreen::showTableActions(RestaurantTable table)
{
    if (!m_with.orders)
        co_return;
    QPointer<TableScreen> self(this);
    const bool showJoin = FloorPlan::offersJoin(table, m_with.orders->holdOrders());
    QPointer<TableActionsSheet> sheet = new TableActionsSheet(this, table, showJoin);
    sheet->open();
    co_await DialogWait::finished(sheet);
    if (!self || !sheet)
        co_return;
    const std::optional<TableActionsSheet::Action> action = sheet->chosen();
    sheet->deleteLater();
    if (!action || !isShown())
        co_return;
    // A flow started here is not awaited and keeps its own guards, so it gets a copy of the table
    // and nothing from the sheet.
    switch (*action) {
    case TableActionsSheet::Action::Open:
        openExistingOrder(table);
        break;
    case TableActionsSheet::Action::Join:
        joinTableOrder(table);
        break;
    case TableActionsSheet::Action::Move:
        showMoveTableDialog(table);
        break;
    case TableActionsSheet::Action::Merge:
        showMergeTableDialog(table);
        break;
    case TableActionsSheet::Action::Clear:
        clearTable(table);
        break;
    }
}

// Recalls the order that the card shows, then returns to the selling page. The recall comes first,
// so that it is done when the page appears; a table without such an order just leads back.
void TableScreen::openExistingOrder(const RestaurantTable &table)
{
    if (m_with.orders) {
        if (const std::optional<Order> order = FloorPlan::cardOrder(table, m_with.orders->holdOrders()))
            m_with.orders->recallOrderDirect(*order);
    }
    navigateToPosAndRefresh();
}

// The route from the action menu: pick an occupied table, then run the flow that belongs to the
// key. The action is one of the keys set in build(); another key would open the picker and then do
// nothing.
QCoro::Task<void> TableScreen::showSelectTableForAction(QString action)
{
    if (!m_with.orders)
        co_return;
    const QList<RestaurantTable> occupied = FloorPlan::withStatus(m_with.orders->tables(), TableStatus::Occupied);
    if (occupied.isEmpty()) {
        notice(QStringLiteral("Tidak ada meja yang terisi"), Neutral);
        co_return;
    }
    QPointer<TableScreen> self(this);
    QPointer<TableListDialog> picker = new TableListDialog(this, tableMenuTitle(action), occupied, {}, true, true);
    picker->open();
    co_await DialogWait::finished(picker);
    if (!self || !picker)
        co_return;
    const std::optional<RestaurantTable> chosen = picker->chosen();
    picker->deleteLater();
    if (!chosen || !isShown())
        co_return;
    if (action == QLatin1String("kosongkan"))
        clearTable(*chosen);
    else if (action == QLatin1String("pindah"))
        showMoveTableDialog(*chosen);
    else if (action == QLatin1String("gabung"))
        showMergeTableDialog(*chosen);
    else if (action == QLatin1String("pisah"))
        showSplitTableDialog(*chosen);
}

// Moves the order of the source table to a free one. The choice is made from a snapshot, so
// another device can take the target while the dialog is open, which is what the message for a
// false result tells the user.
QCoro::Task<void> TableScreen::showMoveTableDialog(RestaurantTable source)
{
    OrderProvider *orders = m_with.orders;
    if (!orders)
        co_return;
    const QList<RestaurantTable> free = FloorPlan::withStatus(orders->tables(), TableStatus::Available);
    if (free.isEmpty()) {
        notice(QStringLiteral("Tidak ada meja kosong."), Neutral);
        co_return;
    }
    QPointer<TableScreen> self(this);
    // Each row shows the seats under the name, such as "Kapasitas 4", to help choose a table of
    // the right size.
    QPointer<TableListDialog> dialog = new TableListDialog(
        this, QStringLiteral("Pindahkan ") + source.name + QStringLiteral(" ke:"), free,
        [](const RestaurantTable &table) -> std::optional<QString> {
            return QStringLiteral("Kapasitas ") + QString::number(table.capacity);
        },
        false, false);
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!self || !dialog)
        co_return;
    const std::optional<RestaurantTable> target = dialog->chosen();
    dialog->deleteLater();
    if (!target)
        co_return;
    const bool moved = co_await orders->moveTable(source.id, target->id);
    if (!self || !isShown())
        co_return;
    if (moved)
        notice(QStringLiteral("Pesanan dipindah ke ") + target->name, Green);
    else
        notice(QStringLiteral("Gagal pindah meja — kemungkinan meja tujuan baru saja dipakai perangkat lain. Pesanan "
                              "tetap di ")
                + source.name + QLatin1Char('.'),
            Red);
}

// Merges the order of the source table into that of another. The source is the table merged away
// and the target the one that receives it, as the title says; swapping the two ids would reverse
// the merge.
QCoro::Task<void> TableScreen::showMergeTableDialog(RestaurantTable source)
{
    OrderProvider *orders = m_with.orders;
    if (!orders)
        co_return;
    const QList<RestaurantTable> targets = FloorPlan::mergeTargets(orders->tables(), source.id);
    if (targets.isEmpty()) {
        notice(QStringLiteral("Tidak ada meja lain yang terisi."), Neutral);
        co_return;
    }
    QPointer<TableScreen> self(this);
    QPointer<TableListDialog> dialog = new TableListDialog(
        this, QStringLiteral("Gabung ") + source.name + QStringLiteral(" ke:"), targets, {}, false, false);
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!self || !dialog)
        co_return;
    const std::optional<RestaurantTable> target = dialog->chosen();
    dialog->deleteLater();
    if (!target)
        co_return;
    co_await orders->mergeTables(source.id, target->id);
    if (!self || !isShown())
        co_return;
    notice(QStringLiteral("Pesanan ") + source.name + QStringLiteral(" digabung ke ") + target->name, Green);
}

// Checks that there is something to split and a free table to put it on, then opens the dialog. It
// does not wait like the move and merge flows: the dialog calls back with the lines and the
// destination, and runSplit() does the rest.
void TableScreen::showSplitTableDialog(const RestaurantTable &source)
{
    OrderProvider *orders = m_with.orders;
    if (!orders)
        return;
    const std::optional<Order> order = FloorPlan::heldOrderOnTable(source.id, orders->holdOrders());
    if (!order || order->items.isEmpty()) {
        notice(QStringLiteral("Tidak ada order di ") + source.name + QLatin1Char('.'), Neutral);
        return;
    }
    const QList<RestaurantTable> free = FloorPlan::withStatus(orders->tables(), TableStatus::Available);
    if (free.isEmpty()) {
        notice(QStringLiteral("Tidak ada meja kosong untuk tujuan pisah."), Neutral);
        return;
    }
    QPointer<TableScreen> self(this);
    auto *dialog = new SplitTableDialog(this, source, *order, free,
        [self, orders, source](SplitTableDialog::SplitList lines, RestaurantTable destination) {
            // The callback holds the guarded pointer instead of the screen itself, which may be
            // gone when it is called.
            if (!self)
                return;
            runSplit(self, orders, self->cashierName(), source, lines, destination);
        });
    // Nothing awaits this dialog, so it is set to delete itself when it finishes.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

// Reaches the screen only through self and takes its arguments by value, so it does not depend on
// the dialog or the screen outliving the wait. If the screen has gone or been left, the result is
// just not shown.
QCoro::Task<void> TableScreen::runSplit(QPointer<TableScreen> self, OrderProvider *orders, QString cashier,
    RestaurantTable source, QList<QPair<QString, double>> lines, RestaurantTable destination)
{
    const bool split = co_await orders->splitTable(cashier, source.id, lines, destination.id, destination.name);
    if (!self || !self->isShown())
        co_return;
    if (split)
        self->notice(
            QStringLiteral("Pesanan ") + source.name + QStringLiteral(" berhasil dipisah ke ") + destination.name,
            Green);
    else
        self->notice(QStringLiteral("Gagal memisah pesanan"), Red);
}

// Asks for a supervisor's PIN and yields the user the dialog authorised, or nullopt if the
// context, the auth provider or the dialog is gone. It uses no member of the screen, so it can
// outlive it.
QCoro::Task<std::optional<User>> TableScreen::askSupervisorPin(
    QPointer<QWidget> context, AuthProvider *auth, QString title, QString subtitle)
{
    if (!context || !auth)
        co_return std::nullopt;
    QPointer<SupervisorAuthDialog> dialog = new SupervisorAuthDialog(context, *auth, title, subtitle);
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<User> answer = dialog->authorisedUser();
    dialog->deleteLater();
    co_return answer;
}

// Yields the name of the person who allows the clearing, or nullopt to stop it. A signed-in user
// with the right to void passes without a prompt; otherwise a supervisor is asked, through the
// collaborator if one is set and with the PIN dialog if not.
QCoro::Task<std::optional<QString>> TableScreen::authoriseVoid(QString tableName)
{
    const std::optional<User> user = m_with.auth ? m_with.auth->currentUser() : std::nullopt;
    if (user) {
        // Without a source of permissions, only the owner role may void.
        const bool mayVoid = m_with.permissions ? m_with.permissions->can(user->role, QString(Permissions::PosCanVoid))
                                                : user->role == UserRoles::Owner;
        if (mayVoid)
            co_return user->name;
    }
    const QString title = QStringLiteral("Otorisasi Supervisor");
    const QString subtitle = QStringLiteral("Mengosongkan ") + tableName
        + QStringLiteral(" membatalkan pesanannya. Minta PIN supervisor untuk melanjutkan.");
    std::optional<User> authoriser;
    if (m_with.askSupervisor) {
        // A copy: a coroutine lambda's captures must outlive its waits even
        // when the screen goes meanwhile.
        const AskSupervisor ask = m_with.askSupervisor;
        authoriser = co_await ask(this, title, subtitle);
    } else {
        authoriser = co_await askSupervisorPin(QPointer<QWidget>(this), m_with.auth, title, subtitle);
    }
    // Only locals are read after the waits above, as the screen may be gone by then.
    if (!authoriser)
        co_return std::nullopt;
    co_return authoriser->name;
}

// Empties a table. If it is occupied, the user chooses between keeping its orders as Free Table
// and cancelling them; if not, the question is only about resetting leftovers. Cancelling and
// resetting both go through authoriseVoid(), while keeping the orders does not.
QCoro::Task<void> TableScreen::clearTable(RestaurantTable table)
{
    OrderProvider *orders = m_with.orders;
    if (!orders)
        co_return;
    QPointer<TableScreen> self(this);
    // Taken from the copy passed in, so the question fits the table as it was when it was picked.
    const bool occupied = table.isOccupied();
    QPointer<TableChoiceDialog> question;
    if (occupied) {
        question = new TableChoiceDialog(this, QStringLiteral("Kosongkan ") + table.name + QLatin1Char('?'),
            QStringLiteral(
                "Meja ini masih ada pesanan aktif. Pilih tindakan:\n\n•  Pindah ke Free Table — pesanan TETAP "
                "TERSIMPAN, cuma dilepas dari meja ini.\n•  Batalkan Pesanan — pesanan dibatalkan "
                "sepenuhnya, tidak bisa dikembalikan."),
            { { QStringLiteral("cancel"), QStringLiteral("Batal"), QivTheme::textSecondary() },
                // The way that keeps the orders stands out; cancelling them is plain red text.
                { QStringLiteral("free_table"), QStringLiteral("Pindah ke Free Table"), QivTheme::primary(), true },
                { QStringLiteral("cancel_order"), QStringLiteral("Batalkan Pesanan"), TableDialogParts::kOccupied } });
    } else {
        question = new TableChoiceDialog(this, QStringLiteral("Reset Status ") + table.name + QLatin1Char('?'),
            QStringLiteral("Membersihkan sisa data pesanan lama (jika ada) yang mungkin masih menempel di meja ini."),
            { { QStringLiteral("cancel"), QStringLiteral("Batal"), QivTheme::textSecondary() },
                { QStringLiteral("reset"), QStringLiteral("Kosongkan"), TableDialogParts::kOccupied, true } });
    }
    question->open();
    co_await DialogWait::finished(question);
    if (!self || !question)
        co_return;
    const std::optional<QString> answer = question->answer();
    question->deleteLater();
    // Closing the question without an answer and choosing "cancel" both change nothing.
    if (!answer || *answer == QLatin1String("cancel") || !isShown())
        co_return;
    if (*answer == QLatin1String("free_table")) {
        // This flow ends here; the next dialog asks for its own confirmation and reports its own
        // result.
        showConvertToFreeTableDialog(table);
        co_return;
    }

    // A further wait, so the guards are checked again. Without a name nothing is cleared and no
    // notice is shown.
    const std::optional<QString> byName = co_await authoriseVoid(table.name);
    if (!self || !byName || !isShown())
        co_return;
    // The name passed on is that of the person who authorised the clearing, who may not be the
    // cashier.
    co_await orders->clearTableWithPersist(table.id, *byName);
    if (!self || !isShown())
        co_return;
    if (*answer == QLatin1String("cancel_order"))
        notice(table.name + QStringLiteral(" berhasil dikosongkan (pesanan dibatalkan)"), Green);
    else
        notice(table.name + QStringLiteral(" berhasil dikosongkan"), Green);
}

// Detaches the orders from the table and keeps them, with an optional note. The provider returns
// how many were moved, which picks the wording: 0 or less says just that the table was emptied,
// while 2 also reports two orders moved to Free Table.
QCoro::Task<void> TableScreen::showConvertToFreeTableDialog(RestaurantTable table)
{
    OrderProvider *orders = m_with.orders;
    if (!orders)
        co_return;
    QPointer<TableScreen> self(this);
    QPointer<ConvertFreeTableDialog> dialog = new ConvertFreeTableDialog(this, table.name);
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!self || !dialog)
        co_return;
    const bool confirmed = dialog->result() == QDialog::Accepted;
    const std::optional<QString> note = dialog->note();
    dialog->deleteLater();
    if (!confirmed || !isShown())
        co_return;
    const int count = co_await orders->convertTableToFreeTable(table.id, note);
    if (!self || !isShown())
        co_return;
    if (count <= 0)
        notice(table.name + QStringLiteral(" berhasil dikosongkan"), Green);
    else
        notice(table.name + QStringLiteral(" dikosongkan — ") + QString::number(count)
                + QStringLiteral(" pesanan dipindah ke Free Table"),
            Green);
}

// Adds a sub-order to the order already running on the table. The cloud must grant the claim
// first; then the provider creates the sub-order, which is recalled before the return to the
// selling page. Without a cloud service nothing happens.
QCoro::Task<void> TableScreen::joinTableOrder(RestaurantTable table)
{
    OrderProvider *orders = m_with.orders;
    ApiSyncService *cloud = m_with.cloud;
    if (!orders || !cloud)
        co_return;
    // The id is dereferenced below, so both a missing and an empty one end the flow here.
    if (!table.activeOrderId || table.activeOrderId->isEmpty()) {
        notice(QStringLiteral("Tidak ada order aktif di meja ini."), Neutral);
        co_return;
    }
    QPointer<TableScreen> self(this);
    const QString cashier = cashierName();
    // The time sets one attempt apart from the next: order A1 at millisecond 5000 gives
    // "A1-join-5000".
    const QString claimId
        = *table.activeOrderId + QStringLiteral("-join-") + QString::number(Clock::currentMSecsSinceEpoch());
    const QVariantMap claim = co_await cloud->claimTable(claimId, table.id, cashier, true);
    if (!self || !isShown())
        co_return;
    if (!claim.value(QStringLiteral("success")).toBool()) {
        const QString message = claim.value(QStringLiteral("message")).toString();
        notice(message.isEmpty() ? QStringLiteral("Gagal bergabung ke order.") : message, Neutral);
        co_return;
    }
    // The active order named by the cloud wins over the local one, which may be out of date; the
    // local id serves when the cloud names none.
    const QString fromCloud = claim.value(QStringLiteral("active_order_id")).toString();
    const QString parent = fromCloud.isEmpty() ? *table.activeOrderId : fromCloud;
    const Order sub = co_await orders->joinTableOrder(cashier, parent, table.id, table.name);
    if (!self || !isShown())
        co_return;
    orders->recallOrderDirect(sub);
    navigateToPosAndRefresh();
}
