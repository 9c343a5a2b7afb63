/*
 * Splits an order in two steps: first the lines and quantities to move, then the table they go to.
 * m_choice holds the selection; the buttons change it and redrawItems() copies it back to the
 * widgets, which are found by object names built from the line ids. goToDestinations() and
 * goBack() switch between the steps and keep m_step, the title, the page and the buttons in line
 * with each other. chooseDestination() ends the dialog and hands the selection to the confirm
 * callback, which does the actual split.
 */
#include "features/tables/split_table_dialog.h"

#include "features/tables/table_choice_dialog.h"
#include "features/tables/table_dialog_parts.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSplitListHeight = 340;
constexpr int kDestinationRowHeight = 52;

// The scroll area takes ownership of content. Callers may change the fixed height afterwards, as
// the table list does.
QScrollArea *splitScroller(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kSplitListHeight);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    return scroll;
}

QPushButton *roundButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    // css() resolves the @names first, then arg() fills in %1. The radius of 16px is half the
    // button's size of 32, which makes it round.
    button->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @primaryFill; color: %1; border: none; "
                                     "border-radius: 16px; font-size: 16px; font-weight: 700; }"))
            .arg(QivTheme::primary().name()));
    return button;
}

} // namespace

// m_choice is built from the member m_order, as the parameter has already been moved from by then.
// This relies on m_order being declared before m_choice in the class, since members are
// initialised in declaration order.
SplitTableDialog::SplitTableDialog(
    QWidget *context, RestaurantTable source, Order order, QList<RestaurantTable> destinations, Confirm confirm)
    : QivModalBarrier(context),
      m_source(std::move(source)),
      m_order(std::move(order)),
      m_destinations(std::move(destinations)),
      m_confirm(std::move(confirm)),
      m_choice(m_order.items)
{
    setObjectName(QStringLiteral("splitTableDialog"));
    const TableDialogParts::Card card = TableDialogParts::makeCard(QStringLiteral("splitCard"), 16);
    m_title = TableDialogParts::titleLabel(QString(), card.frame);
    card.column->addWidget(m_title);
    m_pages = new QStackedWidget(card.frame);
    card.column->addWidget(m_pages);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = TableDialogParts::textButton(
        QStringLiteral("Batal"), QStringLiteral("cancelButton"), card.frame, QivTheme::textSecondary());
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_back = TableDialogParts::textButton(
        QStringLiteral("Kembali"), QStringLiteral("backButton"), card.frame, QivTheme::primary());
    connect(m_back, &QPushButton::clicked, this, &SplitTableDialog::goBack);
    actions->addWidget(m_back);
    m_next = TableDialogParts::filledButton(
        QStringLiteral("Pilih Meja Tujuan"), QStringLiteral("nextButton"), card.frame, QivTheme::primary());
    connect(m_next, &QPushButton::clicked, this, [this] { goToDestinations(); });
    actions->addWidget(m_next);
    card.column->addLayout(actions);

    // The order of these two calls fixes the page numbers: items are page 0 and tables page 1, as
    // goBack() and goToDestinations() expect.
    buildItemList();
    buildTableList();
    setMaxCardWidth(480);
    setCard(card.frame);
    // Puts the dialog into its first step. It comes last because it redraws the lines through
    // findChild(), which needs the rows to exist and to sit below this dialog.
    goBack();
}

QString SplitTableDialog::title() const
{
    return m_title->text();
}

// Creates one row per order line but leaves the quantities blank and the ticks unset;
// redrawItems() fills those in.
void SplitTableDialog::buildItemList()
{
    auto *content = new QWidget;
    m_items = new QVBoxLayout(content);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(4);
    for (const OrderItem &line : std::as_const(m_order.items)) {
        auto *row = new QFrame(content);
        // The line id is part of each name, so ids must be unique within the order. With a
        // duplicate, findChild() would keep returning the same widget and the other row would not
        // be updated.
        row->setObjectName(QStringLiteral("lineRow_") + line.id);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(8);
        auto *check = new QPushButton(row);
        check->setObjectName(QStringLiteral("check_") + line.id);
        check->setCheckable(true);
        check->setFixedSize(24, 24);
        check->setCursor(Qt::PointingHandCursor);
        check->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { border: 2px solid @textFaint; border-radius: 4px; "
                                         "background: white; color: white; font-weight: 700; }"
                                         "QPushButton:checked { background: %1; border-color: %1; }"))
                .arg(QivTheme::primary().name()));
        // Qt has already flipped the button's checked state by now. The redraw sets it again from
        // m_choice, so the selection decides and not the button. The id is captured by value
        // because line is only a reference inside the loop.
        connect(check, &QPushButton::clicked, this, [this, id = line.id] {
            m_choice.toggle(id);
            redrawItems();
        });
        layout->addWidget(check);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(line.product.name, row);
        name->setTextFormat(Qt::PlainText);
        name->setFont(QivTheme::textFont(13, QFont::DemiBold));
        texts->addWidget(name);
        auto *price = new QLabel(CurrencyFormatter::format(line.product.price), row);
        QivTheme::setRole(price, QivTheme::Role::Caption);
        texts->addWidget(price);
        layout->addLayout(texts, 1);
        QPushButton *minus = roundButton(QStringLiteral("−"), QStringLiteral("minus_") + line.id, row);
        connect(minus, &QPushButton::clicked, this, [this, id = line.id] {
            m_choice.decrease(id);
            redrawItems();
        });
        layout->addWidget(minus);
        auto *quantity = new QLabel(row);
        quantity->setObjectName(QStringLiteral("qty_") + line.id);
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setMinimumWidth(36);
        quantity->setFont(QivTheme::textFont(13, QFont::Bold));
        layout->addWidget(quantity);
        QPushButton *plus = roundButton(QStringLiteral("+"), QStringLiteral("plus_") + line.id, row);
        connect(plus, &QPushButton::clicked, this, [this, id = line.id] {
            m_choice.increase(id);
            redrawItems();
        });
        layout->addWidget(plus);
        m_items->addWidget(row);
    }
    m_items->addStretch(1);
    m_pages->addWidget(splitScroller(content, m_pages));
}

// Creates one button per destination, each holding its own copy of the table, so a click needs no
// lookup.
void SplitTableDialog::buildTableList()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const RestaurantTable &table : std::as_const(m_destinations)) {
        auto *row = new QPushButton(content);
        row->setObjectName(QStringLiteral("destination_") + table.id);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"
                                         "QPushButton:hover { background: @subtleFill; border-radius: 8px; }")));
        auto *texts = new QVBoxLayout(row);
        texts->setContentsMargins(10, 6, 10, 6);
        texts->setSpacing(0);
        auto *name = new QLabel(table.name, row);
        name->setTextFormat(Qt::PlainText);
        name->setFont(QivTheme::textFont(14, QFont::DemiBold));
        texts->addWidget(name);
        auto *capacity = new QLabel(QStringLiteral("Kapasitas ") + QString::number(table.capacity), row);
        QivTheme::setRole(capacity, QivTheme::Role::Caption);
        texts->addWidget(capacity);
        // A push button derives its size hint from its own text and icon and not from a layout
        // inside it, so without a fixed height the two labels would not get the room they need.
        row->setFixedHeight(kDestinationRowHeight);
        connect(row, &QPushButton::clicked, this, [this, table] { chooseDestination(table); });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    QScrollArea *scroll = splitScroller(content, m_pages);
    // Replaces the height set by splitScroller() with one worked out from the rows. With 2px
    // between them, six rows need 6 * 52 + 5 * 2 = 322px, within the limit of 340, while seven
    // need 376.
    scroll->setFixedHeight(TableDialogParts::wholeRowsHeight(
        kDestinationRowHeight, rows->spacing(), int(m_destinations.size()), kSplitListHeight));
    // The stacked widget gives every page the same area. The wrapper's stretch takes what the
    // shorter list leaves over and keeps the list at the top.
    auto *page = new QWidget(m_pages);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(scroll);
    pageColumn->addStretch(1);
    m_pages->addWidget(page);
}

// Brings every row and the next button in line with m_choice, so it has to run after each change
// to the selection. setChecked() does not emit clicked, so the redraw cannot trigger the toggle
// handler again.
void SplitTableDialog::redrawItems()
{
    for (const OrderItem &line : std::as_const(m_order.items)) {
        const double chosen = m_choice.chosen(line.id);
        const bool picked = chosen > 0;
        checkBox(line.id)->setChecked(picked);
        checkBox(line.id)->setText(picked ? QStringLiteral("✓") : QString());
        plusButton(line.id)->setVisible(picked);
        minusButton(line.id)->setVisible(picked);
        // A picked line shows the amount to be moved, an unpicked one the line's full quantity
        // with an "x" in front.
        quantityLabel(line.id)->setText(picked ? SplitChoice::quantityText(chosen)
                                               : QStringLiteral("x") + SplitChoice::quantityText(line.quantity));
        if (auto *row = findChild<QFrame *>(QStringLiteral("lineRow_") + line.id)) {
            row->setStyleSheet(picked
                    ? QivTheme::css(
                        QStringLiteral("QFrame#lineRow_%1 { background: @primaryTint; border-radius: 8px; }"))
                          .arg(line.id)
                    : QString());
        }
    }
    // Nothing picked means nothing to split, so the second step stays out of reach.
    m_next->setEnabled(!m_choice.isEmpty());
}

// Moves on to the table list, after a question if the selection would leave the source table
// empty. It may suspend at that question, so the state is checked before it and the pointers after
// it.
QCoro::Task<void> SplitTableDialog::goToDestinations()
{
    // Ignores calls from the second step, with an empty selection or while the question is still
    // up.
    if (m_step != 0 || m_choice.isEmpty() || m_question)
        co_return;
    if (m_choice.willEmptySource()) {
        QPointer<SplitTableDialog> self(this);
        QPointer<TableChoiceDialog> question = new TableChoiceDialog(this, QStringLiteral("Meja Akan Kosong"),
            QStringLiteral("Semua pesanan akan dipindah ke meja lain.\n") + m_source.name
                + QStringLiteral(" akan dikosongkan. Lanjutkan?"),
            { { QStringLiteral("cancel"), QStringLiteral("Batal"), QivTheme::textSecondary() },
                { QStringLiteral("continue"), QStringLiteral("Lanjutkan"), QivTheme::primary(), true } });
        m_question = question;
        question->open();
        co_await DialogWait::finished(question);
        // The dialog or the question may have been destroyed during the wait. Without self, not
        // even m_step may be touched.
        if (!self || !question)
            co_return;
        // Any answer other than "continue" counts as a no, including a question closed without
        // one. The dialog then stays on the first step with the selection intact.
        const bool goOn = question->answer() == QStringLiteral("continue");
        question->deleteLater();
        if (!goOn)
            co_return;
    }
    m_step = 1;
    m_title->setText(QStringLiteral("Pilih Meja Tujuan"));
    m_pages->setCurrentIndex(1);
    m_cancel->hide();
    m_next->hide();
    m_back->show();
}

// Also serves as the initial setup, called at the end of the constructor. The selection in
// m_choice is kept, so the user returns to the same lines and quantities.
void SplitTableDialog::goBack()
{
    m_step = 0;
    m_title->setText(QStringLiteral("Pisah Meja — ") + m_source.name);
    m_pages->setCurrentIndex(0);
    m_cancel->show();
    m_next->show();
    m_back->hide();
    redrawItems();
}

void SplitTableDialog::chooseDestination(const RestaurantTable &table)
{
    // A destination counts only in the second step, after the checks in goToDestinations() have
    // passed.
    if (m_step != 1)
        return;
    // The lines and the callback are copied to locals before accept(), so the call below reads no
    // member of a dialog that has already finished. The callback may be empty, in which case the
    // dialog just closes.
    const SplitList lines = m_choice.splitList();
    Confirm confirm = m_confirm;
    accept();
    if (confirm)
        confirm(lines, table);
}

// This and the lookups below return null for an id that has no row. redrawItems() uses the results
// unchecked, which holds because it asks only for lines that buildItemList() made rows for.
QPushButton *SplitTableDialog::checkBox(const QString &lineId) const
{
    return findChild<QPushButton *>(QStringLiteral("check_") + lineId);
}

QPushButton *SplitTableDialog::plusButton(const QString &lineId) const
{
    return findChild<QPushButton *>(QStringLiteral("plus_") + lineId);
}

QPushButton *SplitTableDialog::minusButton(const QString &lineId) const
{
    return findChild<QPushButton *>(QStringLiteral("minus_") + lineId);
}

QLabel *SplitTableDialog::quantityLabel(const QString &lineId) const
{
    return findChild<QLabel *>(QStringLiteral("qty_") + lineId);
}

QPushButton *SplitTableDialog::destinationButton(const QString &tableId) const
{
    return findChild<QPushButton *>(QStringLiteral("destination_") + tableId);
}
