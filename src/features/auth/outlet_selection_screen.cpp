/*
 * Builds the page where the owner picks one of several outlets: a column with a gradient tile,
 * texts and a scrolling two-column grid holding one card per outlet. The constructor creates the
 * widgets once from m_outlets; after that a resize changes just margins and card proportions
 * through applyWidth(). A click on a card leads to selectOutlet(), which emits outletChosen() at
 * most once in the screen's life. Leaving the screen is up to the receiver.
 */
#include "features/auth/outlet_selection_screen.h"

#include "features/auth/outlet_card.h"
#include "providers/auth_provider.h"
#include "ui/widgets/qiv_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kNarrowWidth = 480;
constexpr int kColumnMaxWidth = 600;

QPixmap gradientTile(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, QivTheme::primary());
    gradient.setColorAt(1, QivTheme::primaryNight());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, size, size), 18, 18);
    // Multiplying before dividing keeps the integer result exact: for 70 the icon is 280 / 7 = 40
    // wide and starts at (70 - 40) / 2 = 15.
    const int icon = size * 4 / 7;
    painter.drawPixmap((size - icon) / 2, (size - icon) / 2, OutletCard::shopIcon(Qt::white, icon));
    return pixmap;
}

} // namespace

OutletSelectionScreen::OutletSelectionScreen(QList<OrderedJson> outlets, QWidget *parent)
    : QWidget(parent), m_outlets(std::move(outlets))
{
    setObjectName(QStringLiteral("outletSelectionScreen"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QivTheme::background());
    setPalette(background);

    auto *outer = new QHBoxLayout(this);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(kColumnMaxWidth);
    outer->addWidget(m_column);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *tile = new QLabel(m_column);
    tile->setPixmap(gradientTile(70));
    tile->setFixedSize(70, 70);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto *title = new QLabel(QStringLiteral("Pilih Outlet"), m_column);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(QivTheme::displayFont(24, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);

    // Counts m_outlets, not the parameter, which the initialiser list has moved from.
    auto *subtitle = new QLabel(QStringLiteral("Anda memiliki akses ke ") + QString::number(m_outlets.size())
            + QStringLiteral(" outlet.\nPilih outlet yang ingin dikelola sekarang."),
        m_column);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(subtitle, QivTheme::Role::Caption);
    column->addWidget(subtitle);
    column->addSpacing(24);

    auto *scroll = new QScrollArea(m_column);
    scroll->setObjectName(QStringLiteral("outletGrid"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *gridHost = new QWidget(scroll);
    gridHost->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_grid = new QGridLayout(gridHost);
    m_grid->setContentsMargins(4, 4, 4, 4);
    m_grid->setSpacing(16);
    for (int i = 0; i < m_outlets.size(); ++i) {
        auto *card = new OutletCard(m_outlets.at(i), gridHost);
        card->setObjectName(QStringLiteral("outletCard%1").arg(i));
        QivTheme::applyShadow(card, QivTheme::shadowSm());
        // The lambda keeps its own copy of the outlet, so a click needs neither the index nor the
        // list.
        const OrderedJson outlet = m_outlets.at(i);
        connect(card, &OutletCard::clicked, this, [this, outlet] { selectOutlet(outlet); });
        // Fills row by row: index 3 lands in row 1, column 1.
        m_grid->addWidget(card, i / 2, i % 2, Qt::AlignTop);
        m_cards.append(card);
    }
    // Equal stretch also holds for a single outlet: its card gets half the width, beside an empty
    // column.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    // The first row below the cards takes the spare height, which keeps them at the top: 3 outlets
    // fill rows 0 and 1, and (3 + 1) / 2 = 2 gets the stretch.
    m_grid->setRowStretch(int((m_outlets.size() + 1) / 2), 1);
    scroll->setWidget(gridHost);
    column->addWidget(scroll, 1);
    column->addSpacing(16);

    auto *footer
        = new QLabel(QStringLiteral("⚠️ Untuk mengganti outlet, Anda harus logout terlebih dahulu."), m_column);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignCenter);
    QFont footerFont = QivTheme::textFont(11, QFont::Normal);
    footerFont.setItalic(true);
    footer->setFont(footerFont);
    QivTheme::setRole(footer, QivTheme::Role::Faint);
    column->addWidget(footer);

    // Comes last because it needs the layout and the filled m_cards.
    applyWidth(width());
}

void OutletSelectionScreen::selectOutlet(const OrderedJson &outlet)
{
    // A second tap while the first hands over would start two downloads.
    if (m_chosen)
        return;
    // Set before the signal, so that a call made while a receiver is still handling it returns
    // early. Nothing resets it.
    m_chosen = true;
    const QString id = OutletCard::idOf(outlet);
    const QString name = OutletCard::nameOf(outlet);
    Q_EMIT outletChosen(id, name);
}

void OutletSelectionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void OutletSelectionScreen::applyWidth(int width)
{
    // The whole screen's width counts, not the column's: 479 gives margins of 16 and nearly square
    // cards, 480 gives 32 and wider ones.
    const bool narrow = width < kNarrowWidth;
    const int margin = narrow ? 16 : 32;
    layout()->setContentsMargins(margin, margin, margin, margin);
    for (OutletCard *card : std::as_const(m_cards))
        card->setAspectRatio(narrow ? 0.95 : 1.3);
}
