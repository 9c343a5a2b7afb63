/*
 * Lets the user pick lines, or part of a line's quantity, to move off an order. The sheet holds
 * its own order and a choice object; ticks and steppers go through setTicked(), increment() and
 * decrement(), which find the line by id, change the choice and call redraw(). redraw() throws
 * away the rows and builds them again from the order and the choice, so the widgets hold no state
 * of their own. process() accepts when the choice allows it, and the caller then reads order() and
 * choice().
 */
#include "features/pos/payment/split_product_sheet.h"

#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Used twice: for the card's place at the bottom and for the least height of the list. A window
// 800 high gives 560 - 150 = 410 for the list; one 300 high gives about 60, which is raised to the
// floor of 120.
constexpr qreal kSheetHeight = 0.7;
// Header, hint and button around the list.
constexpr int kSheetChrome = 150;

// 2 reads "2.0", 2.5 reads "2.5".
QString splitSheetQuantityText(double quantity)
{
    // Whole numbers get one decimal by force; others take the default format of QString::number,
    // which keeps up to six significant digits and drops trailing zeros.
    if (quantity == std::floor(quantity))
        return QString::number(quantity, 'f', 1);
    return QString::number(quantity);
}

// The name doubles as the hook for the style rules of the list, which look for "minus" and "plus".
QToolButton *splitSheetStepButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(32, 32);
    return button;
}

} // namespace

// Takes the order by value and moves it in, so the sheet works on its own order, which none of its
// methods change.
SplitProductSheet::SplitProductSheet(QWidget *context, Order order)
    : QivModalBarrier(context), m_order(std::move(order))
{
    setObjectName(QStringLiteral("splitProductLayer"));
    setMaxCardWidth(640);
    setSideMargin(0);
    setCardAtBottom(true, kSheetHeight);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("splitProductSheet"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QivTheme::css(QStringLiteral(
        "#splitProductSheet { background: white; border-top-left-radius: @radiusDialog;"
        " border-top-right-radius: @radiusDialog; }"
        "#splitProductList { background: white; }"
        "#splitProductList QToolButton#minus, #splitProductList QToolButton#plus { border: 1px solid @border;"
        " border-radius: @radiusChip; background: white; font-weight: 700; }"
        "QPushButton#splitProductProcess { background: @teal; color: white; border-radius: @radiusButton;"
        " font-weight: 600; margin: 10px 20px 0 20px; }"
        "QPushButton#splitProductProcess:disabled { background: @borderStrong; color: @textSecondary; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 14, 0, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 10);
    auto *title = new QLabel(QStringLiteral("Pilih Produk untuk Dipisah"), card);
    title->setFont(QivTheme::textFont(15, QFont::Bold));
    header->addWidget(title, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("splitProductClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    close->setIconSize(QSize(20, 20));
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    header->addWidget(close);
    column->addLayout(header);

    auto *scroll = new QScrollArea(card);
    // Makes the list follow the width of the scroll area; without it the rows would stay at their
    // own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("splitProductList"));
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    m_hint = new QLabel(QStringLiteral("Sisakan minimal satu produk di order ini."), card);
    m_hint->setObjectName(QStringLiteral("splitProductHint"));
    m_hint->setContentsMargins(20, 8, 20, 0);
    QivTheme::setRole(m_hint, QivTheme::Role::Error);
    column->addWidget(m_hint);

    m_process = new QPushButton(card);
    m_process->setObjectName(QStringLiteral("splitProductProcess"));
    m_process->setCursor(Qt::PointingHandCursor);
    m_process->setMinimumHeight(46);
    connect(m_process, &QPushButton::clicked, this, [this] { process(); });
    column->addWidget(m_process);
    // Opens at this share of the window, not just as high as its rows; the
    // list takes what the header and the button leave.
    if (QWidget *window = context ? context->window() : nullptr)
        scroll->setMinimumHeight(std::max(120, int(window->height() * kSheetHeight) - kSheetChrome));
    setCard(card);
    // Needs the row layout, the hint and the button in place, so it runs at the end. It fills in
    // the rows and the button's caption, which have no content until then.
    redraw();
}

// Finds a line by a plain search and returns a pointer into m_order, which stays good because the
// item list is not altered after construction. An unknown id gives null, and the callers then
// leave the choice alone.
const OrderItem *SplitProductSheet::lineOf(const QString &lineId) const
{
    for (const OrderItem &line : m_order.items) {
        if (line.id == lineId)
            return &line;
    }
    return nullptr;
}

void SplitProductSheet::setTicked(const QString &lineId, bool ticked)
{
    if (const OrderItem *line = lineOf(lineId))
        m_choice.setTicked(*line, ticked);
    // Runs even if the line was not found: the box has already flipped on screen, and rebuilding
    // the rows puts it back in line with the choice.
    redraw();
}

void SplitProductSheet::increment(const QString &lineId)
{
    // The whole line is handed over, not just its id, so the choice can see the line's own
    // quantity; the redraw then shows whatever amount it settled on.
    if (const OrderItem *line = lineOf(lineId))
        m_choice.increment(*line);
    redraw();
}

void SplitProductSheet::decrement(const QString &lineId)
{
    if (const OrderItem *line = lineOf(lineId))
        m_choice.decrement(*line);
    redraw();
}

void SplitProductSheet::process()
{
    // Repeats the test behind the button's enabled state, because process() is public.
    if (m_choice.canProcess(m_order))
        accept();
}

QWidget *SplitProductSheet::buildRow(const OrderItem &line)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("splitLine_") + line.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 20, 8);
    layout->setSpacing(10);

    const double chosen = m_choice.quantityOf(line.id);
    auto *tick = new QivCheckBox(QString(), row);
    tick->setObjectName(QStringLiteral("tick"));
    // Set before the signal is connected. Otherwise building a ticked row would report a toggle,
    // which would redraw, build the row again and so go on without end. A part of the quantity is
    // enough for the tick: 1 of 3 units shows it.
    tick->setChecked(chosen > 0);
    // The handlers below keep a copy of the id, not the reference to the line, and look the line
    // up again when they run.
    const QString lineId = line.id;
    connect(tick, &QCheckBox::toggled, this, [this, lineId](bool on) {
        // Queued because setTicked() discards this very row. The box finishes its own click
        // handling first, and the rebuild follows from the event loop; the stepper buttons do the
        // same.
        QMetaObject::invokeMethod(
            this, [this, lineId, on] { setTicked(lineId, on); }, Qt::QueuedConnection);
    });
    layout->addWidget(tick);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(line.product.name, row);
    name->setObjectName(QStringLiteral("name"));
    // Shows the name literally, even if it contains characters that look like markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(QivTheme::textFont(13, QFont::DemiBold));
    texts->addWidget(name);
    // The modifier total is added once, not multiplied here: a price of 10000, quantity 2 and
    // modifiers of 3000 give 23000.
    auto *detail = new QLabel(splitSheetQuantityText(line.quantity) + QStringLiteral("x • ")
            + CurrencyFormatter::format(line.product.price * line.quantity + line.modifierTotal()),
        row);
    detail->setObjectName(QStringLiteral("detail"));
    QivTheme::setRole(detail, QivTheme::Role::Caption);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);

    // A line of one unit or less cannot be split by steps, so the tick alone serves it.
    if (line.quantity > 1) {
        auto *minus = splitSheetStepButton(QStringLiteral("minus"), QStringLiteral("−"), row);
        connect(minus, &QToolButton::clicked, this, [this, lineId] {
            QMetaObject::invokeMethod(
                this, [this, lineId] { decrement(lineId); }, Qt::QueuedConnection);
        });
        layout->addWidget(minus);
        auto *count = new QLabel(QString::number(static_cast<qint64>(chosen)), row);
        count->setObjectName(QStringLiteral("chosen"));
        count->setMinimumWidth(24);
        count->setAlignment(Qt::AlignCenter);
        count->setFont(QivTheme::textFont(13, QFont::Bold));
        layout->addWidget(count);
        auto *plus = splitSheetStepButton(QStringLiteral("plus"), QStringLiteral("+"), row);
        connect(plus, &QToolButton::clicked, this, [this, lineId] {
            QMetaObject::invokeMethod(
                this, [this, lineId] { increment(lineId); }, Qt::QueuedConnection);
        });
        layout->addWidget(plus);
    }
    return row;
}

void SplitProductSheet::redraw()
{
    // takeAt() hands over the layout item but leaves the widget alive, so both need removing: the
    // item at once, the widget later from the event loop. The stretch at the end is an item
    // without a widget, hence the test.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (qsizetype i = 0; i < m_order.items.size(); ++i) {
        // Dividers go between rows, so three lines get two of them.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            QivTheme::setRole(divider, QivTheme::Role::Divider);
            m_rows->addWidget(divider);
        }
        m_rows->addWidget(buildRow(m_order.items.at(i)));
    }
    // The loop above removed the old stretch as well; a new one keeps a short list at the top.
    m_rows->addStretch(1);
    m_process->setText(QStringLiteral("Proses Split Produk (%1)").arg(m_choice.count()));
    m_process->setEnabled(m_choice.canProcess(m_order));
    // The hint explains one reason for a disabled button: everything was picked and nothing would
    // stay on the order.
    m_hint->setVisible(m_choice.movesEverything(m_order));
}
