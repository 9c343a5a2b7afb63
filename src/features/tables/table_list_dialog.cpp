/*
 * Builds a modal card with one button per table and a cancel button, and remembers the table that
 * was clicked. The constructor fills the list, evens out the row heights and sizes the scroll area
 * so that it ends on a whole row. A click stores its table and accepts the dialog, so the opener
 * reads the choice after the dialog has finished; cancelling leaves it empty.
 */
#include "features/tables/table_list_dialog.h"

#include "features/tables/table_dialog_parts.h"
#include "features/tables/table_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kListWidth = 280;
constexpr int kMaxListHeight = 360;
} // namespace

TableListDialog::TableListDialog(QWidget *context, const QString &title, const QList<RestaurantTable> &tables,
    Subtitle subtitle, bool squareCorners, bool redIcons)
    : QivModalBarrier(context), m_title(title), m_tables(tables)
{
    setObjectName(QStringLiteral("tableListDialog"));
    const TableDialogParts::Card card
        = TableDialogParts::makeCard(QStringLiteral("tableListCard"), squareCorners ? 0 : 16);
    card.column->addWidget(TableDialogParts::titleLabel(title, card.frame));

    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    const QColor iconColour = redIcons ? TableDialogParts::kOccupied : QivTheme::primary();
    for (const RestaurantTable &table : tables) {
        auto *row = new QPushButton(list);
        // rowFor() finds the button again by this name, so the prefix must match there.
        row->setObjectName(QStringLiteral("tableRow_") + table.id);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"
                                         "QPushButton:hover { background: @subtleFill; border-radius: 8px; }")));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(12);
        auto *icon = new QLabel(row);
        icon->setPixmap(TableIcons::pixmap(TableIcons::Shape::Table, iconColour, 22, devicePixelRatioF()));
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(table.name, row);
        name->setObjectName(QStringLiteral("nameLabel"));
        // Keeps a name that contains markup characters from being read as rich text.
        name->setTextFormat(Qt::PlainText);
        name->setFont(QivTheme::textFont(14, QFont::DemiBold));
        texts->addWidget(name);
        // Both an empty function and a function that returns nullopt give a row without a second
        // line.
        if (const std::optional<QString> below = subtitle ? subtitle(table) : std::nullopt) {
            auto *sub = new QLabel(*below, row);
            sub->setObjectName(QStringLiteral("subtitleLabel"));
            QivTheme::setRole(sub, QivTheme::Role::Caption);
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        // A button's own size hint knows nothing of the layout inside it.
        row->setMinimumHeight(qMax(48, line->sizeHint().height()));
        // Captures a copy of the table, so the choice is the table as it was at opening. It is
        // stored before accept(), because whoever waits for the dialog reads it once it finishes.
        connect(row, &QPushButton::clicked, this, [this, table] {
            m_chosen = table;
            accept();
        });
        rows->addWidget(row);
    }
    rows->addStretch(1);

    auto *scroll = new QScrollArea(card.frame);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(kListWidth);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    // Rows with a subtitle may be taller, so the tallest sets the height of all; the sum below
    // works only for equal rows.
    const QList<QPushButton *> shownRows = list->findChildren<QPushButton *>();
    int rowHeight = 48;
    for (const QPushButton *row : shownRows)
        rowHeight = qMax(rowHeight, row->minimumHeight());
    for (QPushButton *row : shownRows)
        row->setFixedHeight(rowHeight);
    // Ten rows of 48 with gaps of 2 would need 498, so with a limit of 360 seven whole rows show:
    // 7 * 48 + 6 * 2 = 348.
    scroll->setFixedHeight(
        TableDialogParts::wholeRowsHeight(rowHeight, rows->spacing(), int(tables.size()), kMaxListHeight));
    card.column->addWidget(scroll);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *cancel = TableDialogParts::textButton(
        QStringLiteral("Batal"), QStringLiteral("cancelButton"), card.frame, QivTheme::primary());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    card.column->addLayout(actions);
    setMaxCardWidth(kListWidth + 40);
    setCard(card.frame);
}

QPushButton *TableListDialog::rowFor(const QString &tableId) const
{
    return findChild<QPushButton *>(QStringLiteral("tableRow_") + tableId);
}
