/*
 * Draws one held order as a receipt page and turns taps into signals. The constructor stacks a
 * scrolling part, with the lock banner, title, line table and total, above a fixed action bar and
 * bottom buttons, so the buttons stay in reach however long the order is. The order is copied and
 * its lock read once at construction; that flag then picks colours, the void button's label and
 * which signal a tap emits. Nothing here changes the order: the owner connects to the signals and
 * acts. The static text helpers need no instance, so the owner can also use them for its notices.
 */
#include "features/pos/saved_orders/saved_order_detail.h"

#include "features/pos/saved_orders/saved_order_card.h"
#include "features/pos/widgets/pos_icons.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Product, Qty, Harga, Total.
constexpr int kNotaStretch[] = { 4, 2, 3, 3 };

// Callers pass only the horizontal part of the alignment; vertical centring is added here. An
// empty style leaves the label to the rules of its parents, which is how the table head gets its
// look.
QLabel *notaLabel(const QString &text, QWidget *parent, const QString &style, Qt::Alignment align = Qt::AlignLeft)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QFrame *notaDivider(QWidget *parent, bool vertical = false)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setStyleSheet(QivTheme::css(QStringLiteral("color: @border;")));
    return line;
}

// Joins the options of a line, showing a price only above zero. An option "Keju" at 2000 and
// "Pedas" at 0 give "Keju (+", the formatted 2000, then "), Pedas".
QString modifierTexts(const OrderItem &item)
{
    QStringList parts;
    for (const SelectedModifier &modifier : item.modifiers) {
        if (modifier.price > 0)
            parts.append(
                modifier.name + QStringLiteral(" (+") + CurrencyFormatter::format(modifier.price) + QLatin1Char(')'));
        else
            parts.append(modifier.name);
    }
    return parts.join(QStringLiteral(", "));
}

// The theme names are replaced first and %1 last, so the placeholder has to pass through css()
// untouched.
QString notaActionStyle(const QColor &color)
{
    return QivTheme::css(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px; color: %1;"
                       " font-size: 13px; font-weight: 600; padding: 0 6px; }"
                       " QPushButton:pressed { background: @subtleFill; }"))
        .arg(color.name());
}

// Sets shape and size only. The colour comes from the caller through notaActionStyle(), and the
// object name is the handle by which the button can be found.
QPushButton *notaActionButton(const QString &name, const QString &text, const QIcon &icon, QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Keeps its own copy of the order, so the caller's may go away afterwards. The total is passed in
// instead of being summed here, because it can be a stored figure when the order yields none. With
// showPay false the payment button is not created at all, not merely hidden.
SavedOrderDetail::SavedOrderDetail(const Order &order, double shownTotal, bool showPay, QWidget *parent)
    : QWidget(parent), m_order(order), m_locked(SavedOrderCard::isLocked(order))
{
    setObjectName(QStringLiteral("savedOrderDetail"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The rule
    // below is bound to the object name so that the white does not spread to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#savedOrderDetail { background: white; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Created without a parent, since the scroll area takes ownership in setWidget() further down.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("notaContent"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(10);

    // The banner exists only for a locked order. When both lock flags are set the void approval
    // text wins, the same precedence as in lockedNoticeText().
    if (m_locked) {
        auto *banner = new QLabel(content);
        banner->setObjectName(QStringLiteral("lockBanner"));
        banner->setWordWrap(true);
        banner->setText(QStringLiteral("🔒 ")
            + (order.voidApprovalPending
                    ? QStringLiteral(
                        "Order sedang menunggu Approval Void dari owner. Tidak bisa ditambah, diubah, atau "
                        "di-void lagi sampai disetujui/ditolak.")
                    : QStringLiteral(
                        "Order sedang diproses Split Pembayaran. Tidak bisa ditambah/diubah sampai proses selesai.")));
        // Amber fills %2 twice, for the border and the text, and the tint fills %1.
        banner->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 10px;"
                                             " padding: 10px; color: %2; font-size: 12px; font-weight: 600;")
                                  .arg(SavedOrderCard::amberTint().name(), SavedOrderCard::amber().name()));
        body->addWidget(banner);
    }

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(notaLabel(QStringLiteral("Detail Order"), content, QivTheme::titleStyle(16)));
    titleRow->addStretch(1);
    auto *saved = notaLabel(
        QStringLiteral("🕐 Disimpan ") + DateFormatter::formatOutletTime(order.createdAt) + QStringLiteral(" WIB"),
        content,
        QivTheme::css(QStringLiteral(
            "background: @subtleFill; border-radius: 8px; padding: 3px 8px; color: @textMuted; font-size: 11px;")));
    saved->setObjectName(QStringLiteral("savedBadge"));
    titleRow->addWidget(saved);
    body->addLayout(titleRow);

    // The head's side margins of 10 match those of the line rows in buildLines(); change them
    // together or the columns drift apart.
    auto *head = new QWidget(content);
    head->setObjectName(QStringLiteral("notaHead"));
    head->setAttribute(Qt::WA_StyledBackground);
    head->setStyleSheet(
        QivTheme::css(QStringLiteral("#notaHead { background: @primaryTint; border-radius: 8px; }"
                                     " QLabel { color: @primaryDeep; font-size: 12px; font-weight: 700; }")));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(10, 6, 10, 6);
    const QString heads[]
        = { QStringLiteral("Produk"), QStringLiteral("Qty"), QStringLiteral("Harga"), QStringLiteral("Total") };
    const Qt::Alignment aligns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight };
    // Head and rows share the same stretch weights. Of 12 parts the product takes 4, so at 360 px
    // of free width the columns get about 120, 60, 90 and 90.
    for (int i = 0; i < 4; ++i)
        headRow->addWidget(notaLabel(heads[i], head, {}, aligns[i]), kNotaStretch[i]);
    body->addWidget(head);
    body->addWidget(buildLines(content));

    body->addWidget(notaDivider(content));
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(notaLabel(QStringLiteral("Total Order"), content,
        QivTheme::css(QStringLiteral("font-size: 13px; color: @textMuted; font-weight: 600;"))));
    QLabel *total = notaLabel(CurrencyFormatter::format(shownTotal), content,
        QivTheme::css(QStringLiteral("font-size: 17px; color: @primary; font-weight: 800;")), Qt::AlignRight);
    total->setObjectName(QStringLiteral("notaTotal"));
    totalRow->addWidget(total);
    body->addLayout(totalRow);
    // Takes up spare height, so a short order stays at the top instead of being spread over the
    // page.
    body->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("notaScroll"));
    // The content follows the width of the viewport, which makes long names and notes wrap. With
    // the horizontal bar switched off, nothing could be scrolled sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    column->addWidget(notaDivider(this));
    column->addWidget(buildActionBar());

    auto *bottom = new QWidget(this);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 8, 12, 12);
    bottomRow->setSpacing(10);
    const QString grey = QivTheme::hex(QivTheme::textFaint());
    // A lock only greys the button. It stays enabled, because a disabled button would swallow the
    // tap and the cashier would get no explanation.
    auto *add = new QPushButton(PosIcons::icon(PosIcons::Shape::Cart, m_locked ? QColor(grey) : QivTheme::primary()),
        QStringLiteral("+ Order"), bottom);
    add->setObjectName(QStringLiteral("addOrderButton"));
    add->setFixedHeight(50);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { border: 1.5px solid %1; border-radius: 12px; background: white;"
                                      " color: %1; font-weight: 700; font-size: 14px; }")
                           .arg(m_locked ? grey : QivTheme::primary().name()));
    // The lock is tested at the tap but was fixed at construction; a change of lock shows only in
    // a newly built detail.
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_locked)
            Q_EMIT lockedTapped();
        else
            Q_EMIT addOrderRequested();
    });
    bottomRow->addWidget(add, 1);
    // Both buttons have stretch 1 and share the row evenly. Without the payment button, "+ Order"
    // fills the whole width.
    if (showPay) {
        auto *pay = new QPushButton(
            QivIcons::icon(QivIcons::Shape::Wallet, Qt::white), QStringLiteral("Proses Bayar"), bottom);
        pay->setObjectName(QStringLiteral("payButton"));
        pay->setFixedHeight(50);
        pay->setCursor(Qt::PointingHandCursor);
        pay->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 12px; background: %1;"
                                          " color: white; font-weight: 700; font-size: 14px; }")
                               .arg(m_locked ? grey : QivTheme::primary().name()));
        connect(pay, &QPushButton::clicked, this, [this] {
            if (m_locked)
                Q_EMIT lockedTapped();
            else
                Q_EMIT payRequested();
        });
        bottomRow->addWidget(pay, 1);
    }
    column->addWidget(bottom);
}

// Builds one row per item in the order they are stored, with a batch band or a thin divider
// between neighbours. It reads m_order, which the constructor sets before calling it.
QWidget *SavedOrderDetail::buildLines(QWidget *parent)
{
    auto *lines = new QWidget(parent);
    lines->setObjectName(QStringLiteral("notaLines"));
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // An empty order gets a single hint in place of rows; the head and total around it stay.
    if (m_order.items.isEmpty()) {
        QLabel *none = notaLabel(QStringLiteral("Tidak ada item"), lines,
            QivTheme::css(QStringLiteral("color: @textFaint; font-size: 13px; padding: 16px;")), Qt::AlignHCenter);
        none->setObjectName(QStringLiteral("noItems"));
        column->addWidget(none);
        return lines;
    }
    for (qsizetype i = 0; i < m_order.items.size(); ++i) {
        const OrderItem &item = m_order.items.at(i);
        // A band opens where the batch number differs from the line before and is at least 2.
        // Batches 1, 1, 2, 2, 3 give bands at indexes 2 and 4 and dividers at 1 and 3. The first
        // line gets neither, even in batch 2. Only neighbours are compared, so the items must
        // already be grouped by batch for each to have one band.
        const bool header = i > 0 && item.batchNumber >= 2 && item.batchNumber != m_order.items.at(i - 1).batchNumber;
        if (header) {
            QLabel *band = notaLabel(QStringLiteral("🧾 ") + batchHeaderText(item), lines,
                QivTheme::css(
                    QStringLiteral("background: @blueFill; color: @blueDeep; border-radius: 6px; padding: 5px 8px;"
                                   " font-size: 12px; font-weight: 700;")));
            // The index in the name is the item's position, not the batch number, so names stay
            // distinct when a batch number comes up again.
            band->setObjectName(QStringLiteral("batchHeader_%1").arg(i));
            column->addWidget(band);
        } else if (i > 0) {
            QFrame *divider = notaDivider(lines);
            divider->setObjectName(QStringLiteral("lineDivider_%1").arg(i));
            column->addWidget(divider);
        }
        auto *row = new QWidget(lines);
        row->setObjectName(QStringLiteral("notaLine_%1").arg(i));
        auto *grid = new QHBoxLayout(row);
        grid->setContentsMargins(10, 2, 10, 2);
        auto *product = new QVBoxLayout;
        product->setSpacing(2);
        QLabel *name = notaLabel(item.product.name, row,
            QivTheme::css(QStringLiteral("font-size: 13px; font-weight: 600; color: @textOnSurface;")));
        name->setObjectName(QStringLiteral("lineName"));
        name->setWordWrap(true);
        product->addWidget(name);
        if (!item.modifiers.isEmpty()) {
            QLabel *options = notaLabel(modifierTexts(item), row, QivTheme::captionStyle(11));
            options->setObjectName(QStringLiteral("lineOptions"));
            options->setWordWrap(true);
            product->addWidget(options);
        }
        // Notes are optional: both a missing and an empty note leave out the label, so no blank
        // line appears.
        if (item.notes && !item.notes->isEmpty()) {
            QLabel *notes = notaLabel(QStringLiteral("Catatan: ") + *item.notes, row,
                QivTheme::css(QStringLiteral("font-size: 11px; color: @textSecondary; font-style: italic;")));
            notes->setObjectName(QStringLiteral("lineNotes"));
            notes->setWordWrap(true);
            product->addWidget(notes);
        }
        grid->addLayout(product, kNotaStretch[0]);
        // modifierTotal() covers the whole line, so it is divided by the quantity for the unit
        // price. With a product at 20000, quantity 2 and options of 6000, the options add 3000 a
        // unit: the price shows 23000 and the total 2 * 20000 + 6000 = 46000. The guard avoids a
        // division by zero; at quantity 0 the price is the bare product price.
        const double perUnitOptions = item.quantity > 0 ? item.modifierTotal() / item.quantity : 0;
        const QString style = QivTheme::css(QStringLiteral("font-size: 13px; color: @textOnSurface;"));
        QLabel *qty = notaLabel(quantityText(item.quantity), row, style, Qt::AlignHCenter);
        qty->setObjectName(QStringLiteral("lineQty"));
        // Top alignment keeps the figures level with the start of the name when the product column
        // grows by wrapping, options or notes.
        grid->addWidget(qty, kNotaStretch[1], Qt::AlignTop);
        QLabel *price
            = notaLabel(CurrencyFormatter::format(item.product.price + perUnitOptions), row, style, Qt::AlignRight);
        price->setObjectName(QStringLiteral("linePrice"));
        grid->addWidget(price, kNotaStretch[2], Qt::AlignTop);
        QLabel *total = notaLabel(CurrencyFormatter::format(item.product.price * item.quantity + item.modifierTotal()),
            row, QivTheme::titleStyle(13), Qt::AlignRight);
        total->setObjectName(QStringLiteral("lineTotal"));
        grid->addWidget(total, kNotaStretch[3], Qt::AlignTop);
        column->addWidget(row);
    }
    return lines;
}

// Builds the void, print and chat buttons. A lock affects only the first: printing and sending
// leave the order as it is, so they stay available.
QWidget *SavedOrderDetail::buildActionBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("notaActions"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);

    const QColor amber = SavedOrderCard::amber();
    const QColor grey = QivTheme::textMuted();
    // Both forms carry the same object name, so a lookup finds the button whether the order is
    // locked or not.
    QPushButton *voidButton = m_locked ? notaActionButton(QStringLiteral("voidButton"), QStringLiteral("Terkunci"),
                                  QivIcons::icon(QivIcons::Shape::Lock, amber), bar)
                                       : notaActionButton(QStringLiteral("voidButton"), QStringLiteral("Void"),
                                           PosIcons::icon(PosIcons::Shape::Delete, grey), bar);
    voidButton->setStyleSheet(notaActionStyle(m_locked ? amber : grey));
    connect(voidButton, &QPushButton::clicked, this, [this] {
        if (m_locked)
            Q_EMIT lockedTapped();
        else
            Q_EMIT voidRequested();
    });
    row->addWidget(voidButton, 1);
    row->addWidget(notaDivider(bar, true));

    QPushButton *print = notaActionButton(
        QStringLiteral("printButton"), QStringLiteral("Cetak ▾"), QivIcons::icon(QivIcons::Shape::Printer, grey), bar);
    print->setStyleSheet(notaActionStyle(grey));
    // Owned by the print button, so the menu goes when the detail is replaced.
    auto *menu = new QMenu(print);
    menu->setObjectName(QStringLiteral("printMenu"));
    QAction *bill = menu->addAction(QivIcons::icon(QivIcons::Shape::Receipt, grey), QStringLiteral("Cetak Bill"));
    // The data string, not the label, tells the entries apart below, so labels can be reworded
    // freely.
    bill->setData(QStringLiteral("bill"));
    QAction *kitchen = menu->addAction(QStringLiteral("🍽  Cetak Dapur"));
    kitchen->setData(QStringLiteral("dapur"));
    // Whatever is not "bill" counts as the kitchen reprint. A third entry would need its own
    // branch here.
    connect(menu, &QMenu::triggered, this, [this](QAction *action) {
        if (action->data().toString() == QLatin1String("bill"))
            Q_EMIT printBillRequested();
        else
            Q_EMIT reprintRequested();
    });
    // Opens the menu at the button's lower left corner. popup() returns at once, unlike exec(), so
    // no nested event loop runs inside the click handler.
    connect(print, &QPushButton::clicked, this,
        [print, menu] { menu->popup(print->mapToGlobal(QPoint(0, print->height()))); });
    row->addWidget(print, 1);
    row->addWidget(notaDivider(bar, true));

    QPushButton *chat = notaActionButton(QStringLiteral("chatButton"), QStringLiteral("Kirim WA"),
        QivIcons::icon(QivIcons::Shape::Upload, QivTheme::success()), bar);
    chat->setStyleSheet(notaActionStyle(QivTheme::success()));
    connect(chat, &QPushButton::clicked, this, &SavedOrderDetail::chatRequested);
    row->addWidget(chat, 1);
    return bar;
}

// Whole numbers lose their decimals and others are rounded to one: 2.0 gives "2", 1.5 gives "1.5"
// and 1.98 gives "2.0".
QString SavedOrderDetail::quantityText(double quantity)
{
    if (quantity != std::trunc(quantity))
        return QString::number(quantity, 'f', 1);
    return QString::number(qint64(quantity));
}

// Meant for a locked order: without a pending void approval it returns the split payment text,
// whatever the split flag says.
QString SavedOrderDetail::lockedNoticeText(const Order &order)
{
    return order.voidApprovalPending
        ? QStringLiteral("Order ini sedang menunggu Approval Void dari owner, tidak bisa diubah.")
        : QStringLiteral("Order ini sedang diproses Split Pembayaran, tidak bisa diubah.");
}

// Cashier and time are each left out when missing, together with their separator. Batch 3 with a
// time but no cashier reads "Pesanan #3  |  10:05".
QString SavedOrderDetail::batchHeaderText(const OrderItem &item)
{
    QString text = QStringLiteral("Pesanan #") + QString::number(item.batchNumber);
    if (item.batchCashierName && !item.batchCashierName->isEmpty())
        text += QStringLiteral("  |  ") + *item.batchCashierName;
    if (item.batchCreatedAt && item.batchCreatedAt->isValid())
        text += QStringLiteral("  |  ") + DateFormatter::formatOutletTime(*item.batchCreatedAt);
    return text;
}
