/*
 * Builds the dialog card once, in the constructor: a title row with a close button above an
 * availability panel, or above two tabs when editing is allowed. The availability panel exists in
 * both cases; the tab bar and the edit panel stay null without canEdit. Results leave through
 * done: the close button gives Rejected, while a saved availability or an edit request gives
 * Accepted.
 */
#include "features/pos/widgets/product_quick_menu_dialog.h"

#include "features/pos/widgets/edit_menu_panel.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// A shop front: an awning over a box with a door.
QPixmap quickMenuShopIcon(const QColor &color, int size)
{
    // Twice the pixels at a device pixel ratio of 2: a size of 22 gives a 44 by 44 pixmap that is
    // still drawn in 22-unit coordinates, so it stays sharp on dense screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, size / 12.0));
    painter.setBrush(Qt::NoBrush);
    const qreal s = size;
    painter.drawRect(QRectF(s * 0.18, s * 0.42, s * 0.64, s * 0.44));
    // The box above is only an outline; from here the brush fills the awning and the door.
    painter.setBrush(color);
    painter.drawRect(QRectF(s * 0.1, s * 0.18, s * 0.8, s * 0.2));
    painter.drawRect(QRectF(s * 0.42, s * 0.6, s * 0.16, s * 0.26));
    return pixmap;
}

} // namespace

ProductQuickMenuDialog::ProductQuickMenuDialog(QWidget *context, const Product &product, bool canEdit,
    AvailabilityPanel::ToggleAvailability onToggleAvailability, std::function<void()> onEdit)
    : QivModalBarrier(context), m_product(product), m_canEdit(canEdit)
{
    setObjectName(QStringLiteral("productQuickMenuLayer"));
    setMaxCardWidth(kWidth);
    setSideMargin(16);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("productQuickMenuCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    card->setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(18, 12, 10, 8);
    titleRow->setSpacing(10);
    auto *icon = new QLabel(card);
    icon->setPixmap(quickMenuShopIcon(QivTheme::primary(), 22));
    titleRow->addWidget(icon);
    auto *name = new QLabel(card);
    name->setObjectName(QStringLiteral("quickMenuTitle"));
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    // The icon, close button, margins and spacing take 22 + 36 + 28 + 20 = 106 of the 440, so a
    // name of up to 320 fits beside them.
    name->setText(name->fontMetrics().elidedText(product.name, Qt::ElideRight, kWidth - 120));
    // Keeps the full name reachable when the title is cut.
    name->setToolTip(product.name);
    titleRow->addWidget(name, 1);
    auto *close = new QPushButton(card);
    close->setObjectName(QStringLiteral("quickMenuClose"));
    close->setFlat(true);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    // With the 18-pixel radius below, a 36-pixel square becomes a round hover area.
    close->setFixedSize(36, 36);
    close->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0px;"
                                     " min-width: 0px; border-radius: 18px; }"
                                     "QPushButton:hover { background: @subtleFill; }")));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, [this] { done(Rejected); });
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    m_availability = new AvailabilityPanel(product, std::move(onToggleAvailability), card);
    connect(m_availability, &AvailabilityPanel::saved, this, [this] { done(Accepted); });
    if (canEdit) {
        m_tabs = new QTabBar(card);
        m_tabs->setObjectName(QStringLiteral("quickMenuTabs"));
        m_tabs->setExpanding(true);
        m_tabs->setDrawBase(false);
        m_tabs->addTab(QStringLiteral("Ketersediaan Menu"));
        m_tabs->addTab(QStringLiteral("Ubah Data Menu"));
        m_tabs->setStyleSheet(
            QivTheme::css(QStringLiteral("QTabBar::tab { padding: 10px 12px; color: @textSecondary; font-weight: 600;"
                                         " border: none; border-bottom: 2px solid @border; }"
                                         "QTabBar::tab:selected { color: @primary; border-bottom-color: @primary; }")));
        column->addWidget(m_tabs);
        auto *pages = new QStackedWidget(card);
        // A fixed height keeps the card the same size whichever tab is open.
        pages->setFixedHeight(kPanelHeight);
        // The pages must be added in the order of the tabs, because the tab index is used directly
        // as the page index.
        pages->addWidget(m_availability);
        m_edit = new EditMenuPanel(std::move(onEdit), pages);
        // The quick menu goes first, so the form opens over the selling screen.
        connect(m_edit, &EditMenuPanel::editRequested, this, [this] { done(Accepted); });
        pages->addWidget(m_edit);
        connect(m_tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
        m_tabs->setCurrentIndex(0);
        column->addWidget(pages);
    } else {
        // Without tabs onEdit is not used, and the panel is not held to kPanelHeight.
        column->addWidget(m_availability);
    }
    setCard(card);
}
