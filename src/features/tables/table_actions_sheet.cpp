/*
 * Shows a bottom sheet of action tiles for one table and records which tile was tapped. The
 * constructor lays out a header and the tiles inside a scroll area and passes the finished card to
 * the modal barrier. Each tile's click handler stores its action and then accepts the dialog, so
 * the caller reads chosen() after the sheet has closed and finds it empty when no tile was tapped.
 * Object names tie building and lookup together: a tile is named after its action and later found
 * by that name.
 */
#include "features/tables/table_actions_sheet.h"

#include "features/tables/table_dialog_parts.h"
#include "features/tables/table_icons.h"
#include "orders/floor_plan.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSheetWidth = 560;
constexpr qreal kSheetHeightFraction = 0.85;
constexpr int kBottomGap = 12;

// Both addTile and tile() go through this mapping, so a name changed here stays consistent between
// them. The switch has no default, which lets a compiler with switch warnings on point at an
// action added to the enum but not here.
QString actionName(TableActionsSheet::Action action)
{
    switch (action) {
    case TableActionsSheet::Action::Open:
        return QStringLiteral("openTile");
    case TableActionsSheet::Action::Join:
        return QStringLiteral("joinTile");
    case TableActionsSheet::Action::Move:
        return QStringLiteral("moveTile");
    case TableActionsSheet::Action::Merge:
        return QStringLiteral("mergeTile");
    case TableActionsSheet::Action::Clear:
        return QStringLiteral("clearTile");
    }
    return {};
}

QFrame *sheetDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    return line;
}

} // namespace

// The sheet keeps its own copy of the table and computes the texts once, so it shows the state at
// opening and does not follow later changes.
TableActionsSheet::TableActionsSheet(QWidget *context, RestaurantTable table, bool showJoin)
    : QivModalBarrier(context), m_table(std::move(table))
{
    setObjectName(QStringLiteral("tableActionsSheet"));
    // QLabel derives from QFrame, so a bare QFrame rule would also paint the labels inside the
    // card. The object names keep these rules on the card and the badge.
    setStyleSheet(QivTheme::css(QStringLiteral("QFrame#sheetCard { background: white; border-top-left-radius: 20px;"
                                               " border-top-right-radius: 20px; }"
                                               "#tableActionsSheetBadge { background: @dangerBlush;"
                                               " border-radius: @radiusCard; }")));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("sheetCard"));
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, kBottomGap);
    column->setSpacing(4);

    auto *handle = new QFrame(content);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QivTheme::sheetHandleStyle());
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *badge = new QLabel(content);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setObjectName(QStringLiteral("tableActionsSheetBadge"));
    badge->setPixmap(
        TableIcons::pixmap(TableIcons::Shape::Table, TableDialogParts::kOccupied, 24, devicePixelRatioF()));
    header->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(m_table.name.toUpper(), content);
    name->setObjectName(QStringLiteral("tableNameLabel"));
    // QLabel detects rich text by default; plain text shows a name containing characters such as <
    // and > literally.
    name->setTextFormat(Qt::PlainText);
    name->setFont(QivTheme::textFont(17, QFont::Bold));
    texts->addWidget(name);
    const QString since = FloorPlan::occupiedTimeText(m_table.occupiedDuration());
    // Without a duration text a dash takes its place, so the line does not end at the bullet.
    m_subtitle = QStringLiteral("Terisi • ") + (since.isEmpty() ? QStringLiteral("-") : since);
    auto *subtitle = new QLabel(m_subtitle, content);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    QivTheme::setRole(subtitle, QivTheme::Role::Caption);
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    column->addLayout(header);
    column->addSpacing(8);
    column->addWidget(sheetDivider(content));
    column->addSpacing(4);

    const QColor primary = QivTheme::primary();
    addTile(column, Action::Open, QStringLiteral("Buka Pesanan"), QStringLiteral("Lanjutkan pesanan aktif di meja ini"),
        primary, int(TableIcons::Shape::Open));
    // When this is false the Join tile is not created at all, rather than hidden, and
    // tile(Action::Join) returns null.
    if (showJoin) {
        addTile(column, Action::Join, QStringLiteral("Gabung ke Order"),
            QStringLiteral("Input pesanan tambahan dari perangkat ini"), QivTheme::sky(), int(TableIcons::Shape::Join));
    }
    addTile(column, Action::Move, QStringLiteral("Pindah Meja"), QStringLiteral("Pindahkan pesanan ke meja lain"),
        QivTheme::blueStrong(), int(TableIcons::Shape::Move));
    addTile(column, Action::Merge, QStringLiteral("Gabung Meja"), QStringLiteral("Satukan dengan pesanan meja lain"),
        TableDialogParts::kReserved, int(TableIcons::Shape::Merge));
    column->addWidget(sheetDivider(content));
    addTile(column, Action::Clear, QStringLiteral("Kosongkan Meja"),
        QStringLiteral("Batalkan pesanan dan kosongkan meja"), TableDialogParts::kOccupied,
        int(TableIcons::Shape::Clear));

    auto *scroll = new QScrollArea(card);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    // Has to follow the last addTile, because the size hint counts only what the column holds by
    // then.
    scroll->setMinimumHeight(content->sizeHint().height());
    outer->addWidget(scroll);

    setMaxCardWidth(kSheetWidth);
    setCardAtBottom(true, kSheetHeightFraction);
    setCard(card);
}

// Builds one tile as a button with an icon square beside a title and subtitle. The column must
// already belong to a widget, since the button takes that widget as its parent. The icon is a
// TableIcons::Shape passed as int and cast back for the pixmap.
QPushButton *TableActionsSheet::addTile(
    QVBoxLayout *column, Action action, const QString &title, const QString &subtitle, const QColor &accent, int icon)
{
    auto *tile = new QPushButton(column->parentWidget());
    tile->setObjectName(actionName(action));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"
                                     "QPushButton:hover { background: @surfaceMuted; border-radius: 10px; }")));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(6, 8, 6, 8);
    row->setSpacing(14);
    auto *square = new QLabel(tile);
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    QColor tint = accent;
    tint.setAlphaF(0.12);
    // Only the copied colour is made translucent; the icon keeps the full accent. HexArgb is
    // needed because the default name() drops the alpha.
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
    square->setPixmap(TableIcons::pixmap(TableIcons::Shape(icon), accent, 22, devicePixelRatioF()));
    row->addWidget(square);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *titleLabel = new QLabel(title, tile);
    titleLabel->setObjectName(QStringLiteral("tileTitle"));
    titleLabel->setFont(QivTheme::textFont(14, QFont::DemiBold));
    if (action == Action::Clear)
        titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(TableDialogParts::kOccupied.name()));
    texts->addWidget(titleLabel);
    auto *subtitleLabel = new QLabel(subtitle, tile);
    subtitleLabel->setObjectName(QStringLiteral("tileSubtitle"));
    QivTheme::setRole(subtitleLabel, QivTheme::Role::Caption);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    // A push button sizes itself from its own text and icon, not from a layout placed in it, and
    // this one has neither. The square and the row's margins need 40 + 8 + 8 = 56 pixels, which
    // this minimum covers.
    tile->setMinimumHeight(60);
    connect(tile, &QPushButton::clicked, this, [this, action] {
        // Stored before accept(), so whatever reacts to the closing already sees the choice.
        m_chosen = action;
        accept();
    });
    column->addWidget(tile);
    return tile;
}

QPushButton *TableActionsSheet::tile(Action action) const
{
    return findChild<QPushButton *>(actionName(action));
}
