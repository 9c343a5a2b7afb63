/*
 * Shows the categories as hand-placed cards on a scrolling canvas and reports the one that is
 * clicked. setContent drops the old cards, counts the products per category, makes new cards and
 * ends in layoutCards, which works out columns and sizes from the viewport width and runs again on
 * each resize. A card paints its own texts and emits the grid's signal through a back pointer.
 * With no categories a label takes the place of the scroll area.
 */
#include "features/pos/widgets/category_grid_view.h"

#include "features/pos/widgets/pos_icons.h"
#include "features/pos/widgets/product_tile.h"
#include "services/pos/catalogue_rules.h"
#include "ui/widgets/qiv_theme.h"

#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

class CategoryGridView::Card : public QWidget
{
public:
    Card(QString id, QString name, int count, CategoryGridView *grid, QWidget *parent)
        : QWidget(parent), m_id(std::move(id)), m_name(std::move(name)), m_count(count), m_grid(grid)
    {
        setObjectName(QStringLiteral("categoryCard"));
        setCursor(Qt::PointingHandCursor);
        // The texts are painted, not held in labels, so these properties let other code read them
        // from the widget.
        setProperty("countText", QStringLiteral("%1 produk").arg(m_count));
        setProperty("nameText", m_name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel in on each side, so the border is not cut off at the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(QivTheme::border(), 1));
        painter.drawRoundedRect(frame, 12, 12);
        // The smaller limit wins and keeps the shape square: a 150 x 157 card has a 148 x 155
        // frame, which gives min(62.16, 62) = 62.
        const qreal square = qMin(frame.width() * 0.42, frame.height() * 0.4);
        const QRectF tint(frame.center().x() - square / 2, frame.top() + frame.height() * 0.14, square, square);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QivTheme::primaryFill());
        painter.drawRoundedRect(tint, 12, 12);
        PosIcons::paint(painter, PosIcons::Shape::Category, QivTheme::primary(),
            tint.adjusted(square * 0.25, square * 0.25, -square * 0.25, -square * 0.25));
        QFont nameFont(QivTheme::textFamily());
        nameFont.setPixelSize(13);
        nameFont.setWeight(QFont::DemiBold);
        const QRectF nameBox(frame.left() + 8, tint.bottom() + 8, frame.width() - 16, 36);
        ProductTile::drawTwoLines(painter, nameBox, m_name, nameFont, QivTheme::textOnSurface(), Qt::AlignHCenter);
        QFont countFont(QivTheme::textFamily());
        countFont.setPixelSize(11);
        painter.setFont(countFont);
        painter.setPen(QivTheme::textSecondary());
        painter.drawText(QRectF(frame.left(), nameBox.bottom() + 2, frame.width(), 16), Qt::AlignCenter,
            QStringLiteral("%1 produk").arg(m_count));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the card cancels the click, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Q_EMIT m_grid->categoryChosen(m_id, m_name);
    }

private:
    QString m_id;
    QString m_name;
    int m_count = 0;
    CategoryGridView *m_grid = nullptr;
};

CategoryGridView::CategoryGridView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("categoryGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_noCategories = new QLabel(QStringLiteral("Belum ada kategori"), this);
    m_noCategories->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(m_noCategories, QivTheme::Role::Caption, QivTheme::FontSize::Lg);
    layout->addWidget(m_noCategories, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas = new QWidget;
    m_scroll->setWidget(m_canvas);
    QivTheme::setRole(m_scroll->viewport(), QivTheme::Role::Clear);
    QivTheme::setRole(m_canvas, QivTheme::Role::Clear);
    layout->addWidget(m_scroll, 1);
}

bool CategoryGridView::showsNoCategories() const
{
    // isHidden() reads the label's own flag; isVisible() would be false for as long as the grid
    // itself is not shown.
    return !m_noCategories->isHidden();
}

void CategoryGridView::setContent(const QList<CategoryRecord> &categories, const QList<CatalogueRow> &products)
{
    // A card may be the sender of the signal that led here, so it is deleted later, and hidden now
    // so that it does not lie among the new cards until then.
    for (QWidget *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_noCategories->setVisible(categories.isEmpty());
    m_scroll->setVisible(!categories.isEmpty());
    QHash<QString, int> counts;
    // A row whose category is not listed adds an entry that is not read; a category without rows
    // gets 0 below.
    for (const CatalogueRow &row : products)
        counts[row.categoryId] += 1;
    for (const CategoryRecord &category : categories) {
        auto *card = new Card(category.id, category.name.value_or(QStringLiteral("Kategori")),
            counts.value(category.id, 0), this, m_canvas);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        m_cards << card;
    }
    layoutCards();
}

void CategoryGridView::layoutCards()
{
    const int width = m_scroll->viewport()->width();
    // Used as a divisor below, so it has to be at least 1.
    m_columns = CatalogueRules::categoryColumns(width);
    // n columns have n - 1 gaps: 400 px in 2 columns gives (400 - 12) / 2 = 194 and a height of
    // int(194 / 0.95) = 204.
    const int cardWidth = qMax(1, (width - kSpacing * (m_columns - 1)) / m_columns);
    const int cardHeight = int(cardWidth / kAspect);
    // Filled row by row: in that example the card at index 3 lands in column 1, row 1, at (206,
    // 216).
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->setGeometry(
            (i % m_columns) * (cardWidth + kSpacing), (i / m_columns) * (cardHeight + kSpacing), cardWidth, cardHeight);
    // Rounded up: 5 cards in 2 columns need 3 lines, so the canvas is 3 * 216 - 12 = 636 px high.
    // Without cards the sum is negative and becomes 0.
    const int lines = (int(m_cards.size()) + m_columns - 1) / m_columns;
    m_canvas->resize(width, qMax(0, lines * (cardHeight + kSpacing) - kSpacing));
}

void CategoryGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards();
}
