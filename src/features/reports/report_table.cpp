/*
 * Shows a list of rows one page at a time, with a label and two arrows to turn the pages. The rows
 * all sit in a ReportDataSource; a filtering proxy on top of it passes the current page's rows to
 * the table view. A page turn goes through showPage(), which moves the proxy's window and then
 * brings the label and the arrows into line with it. The constructor ends with such a call,
 * because the proxy starts with an empty window.
 */
#include "features/reports/report_table.h"

#include "features/reports/report_data_source.h"
#include "services/reports/report_view_rules.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/report_colours.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Lets through the source rows of one page only, so a page turn never touches
// the other rows' widgets.
class ReportPageRows : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Both bounds are stored before the filter is run again, so the rows are tested once, against
    // the complete new window.
    void setWindow(int first, int count)
    {
        m_first = first;
        m_count = count;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // The window includes its first row and excludes its end: setWindow(10, 10) lets source
        // rows 10 to 19 through.
        return sourceRow >= m_first && sourceRow < m_first + m_count;
    }

private:
    int m_first = 0;
    // Zero hides all rows until the first setWindow() call.
    int m_count = 0;
};

// `mirrored` flips the arrow left to right, so one shape serves both directions.
QPushButton *reportPagerButton(QivIcons::Shape shape, bool mirrored, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    QPixmap arrow = QivIcons::pixmap(shape, QivTheme::textStrong(), 18, 2.0);
    if (mirrored)
        arrow = arrow.transformed(QTransform().scale(-1, 1));
    button->setIcon(QIcon(arrow));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(32, 32);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The paging counts the rows handed in here, not those of the model.
ReportTable::ReportTable(const QVariantList &rows, const QList<ReportColumn> &columns, QWidget *parent)
    : QWidget(parent), m_rowCount(int(rows.size()))
{
    setObjectName(QStringLiteral("reportTableBox"));
    // A plain QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(this, QivTheme::Role::Card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_source = new ReportDataSource(rows, columns, this);
    auto *pageRows = new ReportPageRows(this);
    pageRows->setSourceModel(m_source);
    m_pageRows = pageRows;

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("reportTable"));
    m_view->setModel(m_pageRows);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(40);
    m_view->setFont(QivTheme::textFont(12.5, QFont::Normal));
    QHeaderView *heading = m_view->horizontalHeader();
    heading->setFont(QivTheme::textFont(12, QFont::Bold));
    heading->setMinimumSectionSize(kMinColumnWidth);
    heading->setDefaultSectionSize(kMinColumnWidth);
    // Stretch shares the width among the columns, but not below the minimum set above. Ten columns
    // in 800 px would get 80 px each; they stay at 100 px, and the 1000 px table scrolls sideways.
    heading->setSectionResizeMode(QHeaderView::Stretch);
    heading->setHighlightSections(false);
    heading->setFixedHeight(42);
    m_view->setStyleSheet(
        QStringLiteral("QTableView { border: none; background: white; color: %1; }"
                       " QTableView::item { padding: 0 10px; border-bottom: 1px solid %2; }"
                       " QHeaderView::section { background: %3; color: %4; font-weight: bold; border: none;"
                       " padding: 0 10px; }")
            .arg(QivTheme::hex(ReportColours::tableText()), QivTheme::hex(QivTheme::dividerSoft()),
                QivTheme::hex(ReportColours::tableHeading()), QivTheme::hex(QivTheme::ink())));
    column->addWidget(m_view, 1);

    auto *pager = new QHBoxLayout;
    pager->setContentsMargins(12, 6, 8, 6);
    pager->setSpacing(4);
    pager->addStretch(1);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("reportTablePage"));
    QivTheme::setRole(m_pageLabel, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    pager->addWidget(m_pageLabel);
    m_previous = reportPagerButton(QivIcons::Shape::ArrowBack, false, QStringLiteral("reportTablePrevious"), this);
    m_next = reportPagerButton(QivIcons::Shape::ArrowBack, true, QStringLiteral("reportTableNext"), this);
    // No bounds check is needed in these two slots, since showPage() clamps the page.
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    pager->addWidget(m_previous);
    pager->addWidget(m_next);
    column->addLayout(pager);
    // Has to come last: it uses the proxy, the label and both arrows.
    showPage(0);
}

int ReportTable::pageCount() const
{
    return ReportViewRules::pageCount(m_rowCount);
}

int ReportTable::rowsPerPage() const
{
    return ReportViewRules::rowsPerPage(m_rowCount);
}

void ReportTable::showPage(int page)
{
    // The clamp relies on pageCount() being at least 1 for an empty table too, as std::clamp is
    // undefined when the upper bound is below the lower one.
    m_page = std::clamp(page, 0, pageCount() - 1);
    // With 23 rows at 10 a page, page 2 starts at row 20 and ends at min(23, 30) = 23. The label
    // reads 21–23 of 23, and the next arrow is off because 2 + 1 is not below 3.
    const int first = m_page * rowsPerPage();
    // The member has the base type because ReportPageRows is known in this file alone; the
    // constructor stores no other kind of object in it, which makes the cast valid.
    static_cast<ReportPageRows *>(m_pageRows)->setWindow(first, rowsPerPage());
    const int last = std::min(m_rowCount, first + rowsPerPage());
    // Without its own text an empty table would read 1–0 of 0.
    m_pageLabel->setText(m_rowCount == 0
            ? QStringLiteral("0 dari 0")
            : QStringLiteral("%1\u2013%2 dari %3").arg(first + 1).arg(last).arg(m_rowCount));
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pageCount());
}
