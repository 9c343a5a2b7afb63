/*
 * Shows one held order as a card that can be tapped. The constructor does all the drawing: it
 * picks the look from the locked and chosen states, then fills in the type tile, title, total and
 * a wrapping row of chips, taking stored figures where the order itself yields none. Only the
 * order id is kept, and a left click emits it through tapped. The card is a snapshot, so a changed
 * order needs a new card. The static helpers turn the order type into a label, an icon and a
 * colour.
 */
#include "features/pos/saved_orders/saved_order_card.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Alpha runs from 0 to 255, as Qt style sheets read it: 18 is a tint of about 7%, 28 about 11%.
QString savedCardRgba(const QColor &color, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Lays chips out left to right and wraps them onto further rows.
class SavedCardFlow : public QWidget
{
public:
    explicit SavedCardFlow(QWidget *parent) : QWidget(parent) { }

    // Reparenting makes the flow the chip's owner, and updateGeometry() has the surrounding layout
    // ask for the height again.
    void add(QWidget *chip)
    {
        chip->setParent(this);
        m_chips.append(chip);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // The real height depends on the width, so 200 serves only as a nominal width for the hint.
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    // A minimum width of 0 lets the card shrink and the chips wrap, instead of the chips holding
    // the card wide.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width() > 0 ? width() : 200)); }

protected:
    // The only place where chips are moved. The minimum height is then fixed for the new width, so
    // wrapped rows are not cut off.
    void resizeEvent(QResizeEvent *) override
    {
        place(width(), true);
        setMinimumHeight(heightForWidth(width()));
    }

private:
    // Measuring and placing share this one walk, so the reported height matches the positions. For
    // width 200 and chips 90, 80 and 70 wide, each 20 high, the second starts at 96 and ends at
    // 176; the third would end at 252, so it wraps to y 26 and the height is 46.
    int place(int width, bool move) const
    {
        constexpr int gap = 6;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (QWidget *chip : m_chips) {
            const QSize size = chip->sizeHint();
            // The test on x keeps a chip wider than the whole row where it is, instead of wrapping
            // it and leaving an empty row above.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            if (move)
                chip->setGeometry(x, y, size.width(), size.height());
            x += size.width() + gap;
            rowHeight = qMax(rowHeight, size.height());
        }
        return y + rowHeight;
    }

    QList<QWidget *> m_chips;
};

} // namespace

SavedOrderCard::SavedOrderCard(const Order &order, bool chosen, Stored stored, QWidget *parent)
    : QFrame(parent), m_orderId(order.id)
{
    setObjectName(QStringLiteral("orderCard_") + order.id);
    setCursor(Qt::PointingHandCursor);
    const bool locked = isLocked(order);
    const QColor color = typeColor(order.orderType);
    // Locked wins over chosen, so a locked order keeps its amber look even while it is selected.
    QString look;
    if (locked)
        look = QStringLiteral("background: %1; border: 1.5px solid %2;").arg(amberTint().name(), amber().name());
    else if (chosen)
        look = QStringLiteral("background: %1; border: 1.5px solid %2;").arg(savedCardRgba(color, 18), color.name());
    else
        look = QivTheme::css(QStringLiteral("background: white; border: 1px solid @border;"));
    // The selector must match the object name set above; it confines the background and border to
    // the card itself. Passing both values in one arg() call keeps a percent sign in one from
    // being taken as a placeholder for the other.
    setStyleSheet(
        QStringLiteral("#orderCard_%1 { %2 border-radius: 12px; } QLabel { border: none; }").arg(order.id, look));
    setProperty("locked", locked);
    setProperty("chosen", chosen);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *tile = new QLabel(typeIcon(order.orderType), this);
    tile->setObjectName(QStringLiteral("typeTile"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px; font-size: 20px;").arg(savedCardRgba(color, 28)));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *first = new QHBoxLayout;
    const QString name = order.customerName && !order.customerName->isEmpty() ? *order.customerName : order.orderNumber;
    auto *title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("cardTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Base);
    first->addWidget(title, 1);
    auto *total = new QLabel(CurrencyFormatter::format(shownTotal(order, stored.grandTotal)), this);
    total->setObjectName(QStringLiteral("cardTotal"));
    total->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: %1;")
                             .arg(locked ? amber().name() : QivTheme::hex(QivTheme::primary())));
    first->addWidget(total);
    column->addLayout(first);

    auto *chips = new SavedCardFlow(this);
    chips->setObjectName(QStringLiteral("cardChips"));
    // A pending void approval decides the text; an order locked without one is shown as being
    // split.
    if (locked) {
        QLabel *lock = infoChip(QStringLiteral("🔒"),
            order.voidApprovalPending ? QStringLiteral("Menunggu Approval Void")
                                      : QStringLiteral("Sedang Diproses Split"),
            amber(), chips);
        lock->setObjectName(QStringLiteral("lockChip"));
        chips->add(lock);
    }
    // Quantities can be fractional, and the sum is cut, not rounded: 2.7 shows as 2. When the
    // order's own sum is not above zero, the stored line count stands in.
    const double items = order.totalItems();
    const int count = items > 0 ? int(std::trunc(items)) : stored.lineCount;
    QLabel *countChip = infoChip(
        QStringLiteral("🛒"), QString::number(count) + QStringLiteral(" item"), QivTheme::textMuted(), chips);
    countChip->setObjectName(QStringLiteral("countChip"));
    chips->add(countChip);
    QLabel *typeChip = infoChip(typeIcon(order.orderType), typeLabel(order), color, chips);
    typeChip->setObjectName(QStringLiteral("typeChip"));
    chips->add(typeChip);
    QLabel *date = infoChip(QStringLiteral("📅"),
        DateFormatter::formatDate(DateFormatter::inOutletZone(order.createdAt)), QivTheme::textSecondary(), chips);
    date->setObjectName(QStringLiteral("dateChip"));
    chips->add(date);
    QLabel *time = infoChip(
        QStringLiteral("🕐"), DateFormatter::formatOutletTime(order.createdAt), QivTheme::textSecondary(), chips);
    time->setObjectName(QStringLiteral("timeChip"));
    chips->add(time);
    const QString cashier
        = order.cashierName && !order.cashierName->isEmpty() ? *order.cashierName : QStringLiteral("Kasir");
    QLabel *who = infoChip(QStringLiteral("👤"), cashier, QivTheme::textSecondary(), chips);
    who->setObjectName(QStringLiteral("cashierChip"));
    chips->add(who);
    column->addWidget(chips);
    row->addLayout(column, 1);
}

// Qt sends the release to the widget that was pressed, even with the pointer outside it, so the
// position check lets the user cancel by dragging off the card.
void SavedOrderCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler still runs after the signal, so a slot must not delete the card directly;
    // deleteLater() is the way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_orderId);
    QFrame::mouseReleaseEvent(event);
}

// A dine-in order names its table when it has one. An unknown type is shown as its raw text, so
// "lainnya" appears unchanged.
QString SavedOrderCard::typeLabel(const Order &order)
{
    const QString &type = order.orderType;
    if (type == QLatin1String("dine_in")) {
        if (order.tableName && !order.tableName->isEmpty())
            return QStringLiteral("Meja - ") + *order.tableName;
        return QStringLiteral("Dine In");
    }
    if (type == QLatin1String("free_table"))
        return QStringLiteral("Free Table");
    if (type == QLatin1String("takeaway"))
        return QStringLiteral("Bungkus");
    if (type == QLatin1String("online"))
        return QStringLiteral("Online");
    if (type == QLatin1String("member"))
        return QStringLiteral("Pelanggan");
    return type;
}

// Compares the same keys as typeLabel() and typeColor(); a new type needs an entry in each of the
// three, or it falls back to the receipt icon and the neutral colour.
QString SavedOrderCard::typeIcon(const QString &orderType)
{
    if (orderType == QLatin1String("dine_in"))
        return QStringLiteral("🍽");
    if (orderType == QLatin1String("free_table"))
        return QStringLiteral("🪑");
    if (orderType == QLatin1String("takeaway"))
        return QStringLiteral("🥡");
    if (orderType == QLatin1String("online"))
        return QStringLiteral("🛵");
    if (orderType == QLatin1String("member"))
        return QStringLiteral("👤");
    return QStringLiteral("🧾");
}

// One colour per type serves the tile, the type chip and the frame of a chosen card, the first two
// with a faint tint of it as background.
QColor SavedOrderCard::typeColor(const QString &orderType)
{
    if (orderType == QLatin1String("dine_in"))
        return QivTheme::blueStrong();
    if (orderType == QLatin1String("free_table"))
        return QivTheme::orderTypeBar();
    if (orderType == QLatin1String("takeaway"))
        return QivTheme::amberDeep();
    if (orderType == QLatin1String("online"))
        return QivTheme::success();
    if (orderType == QLatin1String("member"))
        return QivTheme::primary();
    return QivTheme::textSecondary();
}

// The total computed from the order wins when it is above zero. Otherwise the stored one is used:
// computed 0 and stored 45000 show 45000. A negative stored total shows as 0.
double SavedOrderCard::shownTotal(const Order &order, double storedTotal)
{
    const double computed = order.grandTotal();
    if (computed > 0)
        return computed;
    return storedTotal > 0 ? storedTotal : 0;
}

QLabel *SavedOrderCard::infoChip(const QString &icon, const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = new QLabel(icon + QLatin1Char(' ') + text, parent);
    // Keeps the text without its icon, so it can be read back without taking the label apart.
    chip->setProperty("chipText", text);
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 6px;"
                                       " font-size: 11px; font-weight: 600;")
                            .arg(savedCardRgba(color, 24), color.name()));
    return chip;
}
