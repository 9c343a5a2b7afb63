/*
 * Shows the order lines of one package instance as rows that can be tapped, with marks for what
 * can or must still be filled in. The dialog keeps no copy of the order: lines() reads it afresh,
 * and rebuild() replaces all rows whenever the provider reports a change or a commission group is
 * set. Taps and buttons are passed on to the outside rather than handled here. fitHeight() sizes
 * the list from the row heights, so it has to run after the rows are built and again when the
 * dialog's height changes.
 */
#include "features/pos/widgets/package_review_dialog.h"

#include "orders/order_provider.h"
#include "services/pos/commission_rules.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A parcel: a box with a band across its lid.
QPixmap packageReviewIcon(const QColor &color, int size)
{
    // Twice the pixels with a device pixel ratio of 2 keeps the lines sharp on dense screens. For
    // size 22 the pixmap has 44 x 44 pixels, while the painter still works in 22 x 22 units.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates are fractions of the size, so the drawing scales as a whole; the pen is 2
    // units wide at size 22.
    const qreal s = size;
    painter.setPen(QPen(color, s / 11.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRoundedRect(QRectF(s * 0.14, s * 0.26, s * 0.72, s * 0.6), s * 0.06, s * 0.06);
    painter.drawLine(QPointF(s * 0.14, s * 0.44), QPointF(s * 0.86, s * 0.44));
    painter.drawLine(QPointF(s * 0.5, s * 0.26), QPointF(s * 0.5, s * 0.44));
    return pixmap;
}

// Lets clicks pass through a label to the row button beneath it. The label is returned so the call
// can wrap its creation.
QLabel *packageReviewPassive(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Builds the fixed frame once and fills it through rebuild() as the last step, when the list, its
// stretch and the card exist. The commission groups are not passed in; they arrive later through
// setCommissionGroup().
PackageReviewDialog::PackageReviewDialog(QWidget *context, OrderProvider &orders, const QString &label,
    const QString &instanceId, const QSet<QString> &productIdsWithExtras)
    : QivModalBarrier(context),
      m_orders(&orders),
      m_instanceId(instanceId),
      m_productIdsWithExtras(productIdsWithExtras)
{
    setObjectName(QStringLiteral("packageReviewLayer"));
    setStyleSheet(QivTheme::css(QStringLiteral("#packageReviewList { background: white; }"
                                               "QPushButton#packageReviewRow { background: white; border: none;"
                                               " border-bottom: 1px solid @subtleFill; text-align: left; }"
                                               "QPushButton#packageReviewRow:pressed { background: @surfaceMuted; }")));
    setMaxCardWidth(kMaxWidth);
    setSideMargin(16);

    m_cardWidget = new QFrame;
    m_cardWidget->setObjectName(QStringLiteral("packageReviewCard"));
    m_cardWidget->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(m_cardWidget, QivTheme::Role::DialogCard);
    auto *outer = new QVBoxLayout(m_cardWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_content = new QWidget(m_cardWidget);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 16, 18, 10);
    header->setSpacing(10);
    auto *icon = new QLabel(m_content);
    icon->setPixmap(packageReviewIcon(QivTheme::primary(), 22));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Paket ") + label, m_content);
    title->setObjectName(QStringLiteral("packageReviewTitle"));
    title->setWordWrap(true);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    header->addWidget(title, 1);
    column->addLayout(header);

    m_scroll = new QScrollArea(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHost = new QWidget(m_scroll);
    m_listHost->setObjectName(QStringLiteral("packageReviewList"));
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(10, 0, 10, 0);
    m_list->setSpacing(0);
    // Keeps the rows at the top. rebuild() inserts in front of it and relies on it being the last
    // item.
    m_list->addStretch(1);
    m_scroll->setWidget(m_listHost);
    column->addWidget(m_scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 12, 18, 16);
    buttons->setSpacing(10);
    m_cancel = new QPushButton(QStringLiteral("Batal"), m_content);
    m_cancel->setObjectName(QStringLiteral("packageReviewCancel"));
    m_cancel->setProperty("qivRole", QStringLiteral("outlined"));
    m_finish = new QPushButton(QStringLiteral("Selesai"), m_content);
    m_finish->setObjectName(QStringLiteral("packageReviewFinish"));
    QivTheme::setRole(m_finish, QivTheme::Role::PrimaryButton);
    for (QPushButton *button : { m_cancel, m_finish }) {
        button->setMinimumHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    connect(m_cancel, &QPushButton::clicked, this, &PackageReviewDialog::cancelRequested);
    connect(m_finish, &QPushButton::clicked, this, &PackageReviewDialog::finishRequested);
    column->addLayout(buttons);
    outer->addWidget(m_content);

    connect(&orders, &OrderProvider::changed, this, &PackageReviewDialog::rebuild);
    setCard(m_cardWidget);
    rebuild();
}

// Picks the lines by package instance, not by product, so the same package ordered twice stays
// separate. The order's sequence is kept. Without a current order the result is empty, which
// rebuild() treats like a package that is gone.
QList<OrderItem> PackageReviewDialog::lines() const
{
    QList<OrderItem> found;
    if (!m_orders || !m_orders->currentOrder())
        return found;
    for (const OrderItem &item : m_orders->currentOrder()->items) {
        if (item.packageInstanceId == m_instanceId)
            found.append(item);
    }
    return found;
}

// No group counts as not mandatory, so a product whose group has not been set gets no badge.
bool PackageReviewDialog::isMandatory(const std::optional<CommissionGroup> &group)
{
    return group && CommissionRules::isMandatory(*group);
}

// Gives nullopt both for a product that was not set and for one that was set to no group; the two
// cannot be told apart here.
std::optional<CommissionGroup> PackageReviewDialog::commissionGroup(const QString &productId) const
{
    return m_groups.value(productId);
}

// Rebuilds at once, because the group decides whether a row shows the badge, the chevron or
// neither.
void PackageReviewDialog::setCommissionGroup(const QString &productId, const std::optional<CommissionGroup> &group)
{
    m_groups.insert(productId, group);
    rebuild();
}

bool PackageReviewDialog::hasCommissionGroup(const QString &productId) const
{
    return m_groups.value(productId).has_value();
}

// Makes one row without a parent; inserting it into the list in rebuild() gives it one. The texts
// are child labels in a layout, since the button's own text could not hold two styles and a badge.
QPushButton *PackageReviewDialog::buildPackageReviewRow(const OrderItem &line)
{
    auto *row = new QPushButton;
    row->setObjectName(QStringLiteral("packageReviewRow"));
    row->setProperty("lineId", line.id);
    row->setCursor(Qt::PointingHandCursor);
    row->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = packageReviewPassive(new QLabel(
        QString::number(static_cast<qint64>(line.quantity)) + QStringLiteral("x ") + line.product.name, row));
    name->setObjectName(QStringLiteral("packageReviewRowName"));
    name->setStyleSheet(QivTheme::css(QStringLiteral("font-size: 14px; font-weight: 600; color: @textOnSurface;")));
    texts->addWidget(name);
    // Modifiers first, then the employee: modifiers A and B with employee C give "A, B · 👤 C".
    // With neither, the second label is left out and the row is lower.
    QStringList detail;
    if (!line.modifiers.isEmpty()) {
        QStringList names;
        for (const SelectedModifier &modifier : line.modifiers)
            names << modifier.name;
        detail << names.join(QStringLiteral(", "));
    }
    if (line.commissionUserName && !line.commissionUserName->isEmpty())
        detail << QStringLiteral("👤 ") + *line.commissionUserName;
    if (!detail.isEmpty()) {
        auto *second = packageReviewPassive(new QLabel(detail.join(QStringLiteral(" · ")), row));
        second->setObjectName(QStringLiteral("packageReviewRowDetail"));
        second->setWordWrap(true);
        second->setStyleSheet(QivTheme::captionStyle(12));
        texts->addWidget(second);
    }
    layout->addLayout(texts, 1);
    const std::optional<CommissionGroup> group = m_groups.value(line.product.id);
    const bool hasEmployee = line.commissionUserName && !line.commissionUserName->isEmpty();
    // The badge takes precedence over the chevron. Once an employee is set, the same row falls
    // through to the chevron, because its group is still there.
    if (isMandatory(group) && !hasEmployee) {
        auto *badge = packageReviewPassive(new QLabel(QStringLiteral("Wajib komisi"), row));
        badge->setObjectName(QStringLiteral("packageReviewMandatory"));
        badge->setStyleSheet(
            QivTheme::css(QStringLiteral("background: @amberFill; color: @amberStrong; border-radius: 8px;"
                                         " padding: 3px 8px; font-size: 11px; font-weight: 700;")));
        layout->addWidget(badge);
    } else if (m_productIdsWithExtras.contains(line.product.id) || group) {
        auto *chevron = packageReviewPassive(new QLabel(QStringLiteral("›"), row));
        chevron->setObjectName(QStringLiteral("packageReviewChevron"));
        chevron->setStyleSheet(QivTheme::css(QStringLiteral("font-size: 22px; color: @textFaint;")));
        layout->addWidget(chevron);
    }
    // A push button works out its size from its own text and icon and ignores the layout inside,
    // so the height is set by hand. fitHeight() adds up exactly these values.
    row->setMinimumHeight(layout->sizeHint().height());
    // A copy for the lambda: the reference points into a list that is local to rebuild(). The row
    // reports the line as it was when the row was built.
    const OrderItem tapped = line;
    connect(row, &QPushButton::clicked, this, [this, tapped] { Q_EMIT rowTapped(tapped); });
    return row;
}

void PackageReviewDialog::rebuild()
{
    // Later, not now: the change may come from inside a row's own click.
    for (QPushButton *row : std::as_const(m_rows)) {
        // Taken out of the layout and hidden at once, so old and new rows are not seen together
        // while the deletion is pending.
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<OrderItem> current = lines();
    // The package is gone (cancelled elsewhere, or the order changed): an
    // empty frame that a tap outside closes.
    m_content->setVisible(!current.isEmpty());
    // With the content hidden the card would collapse, so it keeps 96 px; with lines present the
    // minimum is lifted again.
    m_cardWidget->setMinimumHeight(current.isEmpty() ? 96 : 0);
    for (const OrderItem &line : current) {
        QPushButton *row = buildPackageReviewRow(line);
        // The last item is the stretch, so count() - 1 puts each row after the earlier ones and
        // before it.
        m_list->insertWidget(m_list->count() - 1, row);
        m_rows.append(row);
    }
    fitHeight();
}

// Makes the list as high as its rows, up to the room left when 150 px are taken from 80 percent of
// the dialog height. At 1000 px the room is 650, so three rows of 50 give 152 and do not scroll.
// At 300 px the room would be 90 and is raised to 120.
void PackageReviewDialog::fitHeight()
{
    int rows = 0;
    for (const QPushButton *row : std::as_const(m_rows))
        rows += row->minimumHeight();
    const int room = qMax(120, static_cast<int>(height() * 0.8) - 150);
    m_scroll->setFixedHeight(qMin(rows + 2, room));
}

// Sizes are worked out again here because the height used in the constructor may not be the one
// the dialog is shown with.
void PackageReviewDialog::showEvent(QShowEvent *event)
{
    QivModalBarrier::showEvent(event);
    m_cardWidget->setMaximumHeight(qMax(160, static_cast<int>(height() * 0.8)));
    fitHeight();
}

void PackageReviewDialog::resizeEvent(QResizeEvent *event)
{
    // The new limits are set before the base class handles the event, so it already finds the card
    // with them. The card may take 80 percent of the height, but its limit does not drop below
    // 160: 1000 px gives 800, 150 px gives 160.
    m_cardWidget->setMaximumHeight(qMax(160, static_cast<int>(height() * 0.8)));
    fitHeight();
    QivModalBarrier::resizeEvent(event);
}
