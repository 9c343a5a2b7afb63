#include "features/transactions/history_shift_card.h"

#include "features/transactions/history_row_delegate.h"
#include "features/transactions/history_table_model.h"
#include "ui/widgets/qiv_theme.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr int kHistoryRowHeight = 40;
// The least width of each column; a column grows to its header and its
// widest text, so neither a title nor an order number is ever cut.
constexpr int kColumnWidths[HistoryTableModel::ColumnCount] = { 70, 130, 100, 120, 150, 110, 100, 120, 90, 110 };
// The section's padding of the header style and the cell's margins, with room to spare.
constexpr int kHistoryCellPadding = 24;
// The texts of a column measured exactly: the widest by the sum of their
// letters' widths, enough that kerning cannot hide the widest among the rest.
constexpr int kMeasuredPerColumn = 4;

// A text's width from its letters' advances (digits at the widest digit's),
// which costs a table lookup a letter where shaping the text costs
// microseconds: a column of thousands of rows is sized by measuring the
// few texts this ranks widest.
class LetterWidths
{
public:
    explicit LetterWidths(const QFontMetrics &metrics) : m_metrics(metrics)
    {
        m_latin.fill(-1);
        m_digit = QLatin1Char('0');
        for (char c = '1'; c <= '9'; ++c) {
            if (advance(QLatin1Char(c)) > advance(m_digit))
                m_digit = QLatin1Char(c);
        }
    }

    int estimate(const QString &text)
    {
        int width = 0;
        for (const QChar c : text)
            width += advance(c.isDigit() ? m_digit : c);
        return width;
    }

    // Every digit as the widest one: the text then stands for every number of its shape.
    QString widest(QString text) const
    {
        for (QChar &c : text) {
            if (c.isDigit())
                c = m_digit;
        }
        return text;
    }

private:
    int advance(QChar c)
    {
        if (c.unicode() >= m_latin.size())
            return m_metrics.maxWidth();
        int &width = m_latin[c.unicode()];
        if (width < 0)
            width = m_metrics.horizontalAdvance(c);
        return width;
    }

    const QFontMetrics &m_metrics;
    std::array<int, 256> m_latin;
    QChar m_digit;
};

} // namespace

QString HistoryShiftCard::styleSheet()
{
    return QivTheme::css(QStringLiteral(
        "QToolButton#shiftTitle { border: none; padding: 12px; text-align: left; font-weight: 600;"
        " color: @textOnSurface; }"
        "QTableView#shiftTable { background: @surface; border: none; }"
        "QTableView#shiftTable QHeaderView::section { background: @surfaceMuted; color: @textSecondary; border: none;"
        " border-bottom: 1px solid @border; padding: 6px 8px; font-weight: 600; }"));
}

HistoryShiftCard::HistoryShiftCard(const QList<Transaction> &sales, const HistoryList::ShiftGroup &shift,
    const QSet<QString> &expanded, QWidget *parent)
    : QFrame(parent), m_key(shift.key)
{
    setObjectName(QStringLiteral("shiftCard"));
    QivTheme::setRole(this, QivTheme::Role::Card);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    m_title = new QToolButton(this);
    m_title->setObjectName(QStringLiteral("shiftTitle"));
    m_title->setText(shift.title);
    m_title->setCheckable(true);
    m_title->setChecked(true);
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setArrowType(Qt::DownArrow);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_title);

    m_model = new HistoryTableModel(sales, shift.orders, expanded, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("shiftTable"));
    m_table->setModel(m_model);
    auto *delegate = new HistoryRowDelegate(m_table);
    m_table->setItemDelegate(delegate);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kHistoryRowHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_table);
    fitHeight();

    connect(m_title, &QToolButton::toggled, this, [this](bool open) {
        m_title->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_table->setVisible(open);
    });
    const auto saleAt = [](const QModelIndex &index) { return index.data(HistoryTableModel::SaleRole).toInt(); };
    connect(m_table, &QTableView::clicked, this, [this, saleAt](const QModelIndex &index) {
        // The action cell has its own buttons; a split row has no tap action.
        if (index.column() == HistoryTableModel::Actions
            || HistoryTableModel::Kind(index.data(HistoryTableModel::KindRole).toInt())
                == HistoryTableModel::Kind::Split)
            return;
        Q_EMIT detailRequested(saleAt(index));
    });
    connect(delegate, &HistoryRowDelegate::detailRequested, this,
        [this, saleAt](const QModelIndex &index) { Q_EMIT detailRequested(saleAt(index)); });
    connect(delegate, &HistoryRowDelegate::printRequested, this,
        [this, saleAt](const QModelIndex &index) { Q_EMIT printRequested(saleAt(index)); });
    // Queued: the toggle lays the rows out again, which must not happen
    // inside the view's own handling of the press.
    connect(delegate, &HistoryRowDelegate::toggleRequested, this, [this](const QModelIndex &index) {
        const QString orderId = index.data(HistoryTableModel::OrderIdRole).toString();
        QMetaObject::invokeMethod(
            this, [this, orderId] { Q_EMIT toggleRequested(orderId); }, Qt::QueuedConnection);
    });
}

void HistoryShiftCard::show(
    const QList<Transaction> &sales, const HistoryList::ShiftGroup &shift, const QSet<QString> &expanded)
{
    m_title->setText(shift.title);
    if (!m_model->show(sales, shift.orders, expanded))
        return;
    fitColumns();
    fitHeight();
}

void HistoryShiftCard::setExpanded(const QSet<QString> &expanded)
{
    if (!m_model->setExpanded(expanded))
        return;
    fitColumns();
    fitHeight();
}

void HistoryShiftCard::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_measuredShown)
        return;
    // Shown means polished: the style sheet's header font and padding now count.
    m_measuredShown = true;
    m_chromeHeight = -1;
    fitColumns();
    fitHeight();
}

void HistoryShiftCard::fitColumns()
{
    // Until shown the style sheets have not set the fonts; showing measures.
    if (!m_measuredShown)
        return;
    // Measured in bold, the heaviest weight a title or a cell is drawn in.
    QFont headerFont = m_table->horizontalHeader()->font();
    headerFont.setBold(true);
    QFont cellFont = m_table->font();
    cellFont.setBold(true);
    const QFontMetrics header(headerFont);
    const QFontMetrics cell(cellFont);
    LetterWidths letters(cell);
    for (int column = 0; column < HistoryTableModel::ColumnCount; ++column) {
        // The widest estimates, widest first, each shape once.
        QList<std::pair<int, QString>> widest;
        m_model->visitWidthTexts(column, [&](const QString &text) {
            const int estimate = letters.estimate(text);
            if (widest.size() == kMeasuredPerColumn && estimate <= widest.last().first)
                return;
            QString shape = letters.widest(text);
            if (std::any_of(widest.cbegin(), widest.cend(), [&](const auto &kept) { return kept.second == shape; }))
                return;
            const auto at = std::upper_bound(widest.begin(), widest.end(), estimate,
                [](int width, const std::pair<int, QString> &kept) { return width > kept.first; });
            widest.insert(at, { estimate, std::move(shape) });
            if (widest.size() > kMeasuredPerColumn)
                widest.removeLast();
        });
        int width = qMax(kColumnWidths[column],
            header.horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString()) + kHistoryCellPadding);
        for (const auto &kept : std::as_const(widest))
            width = qMax(width, cell.horizontalAdvance(kept.second) + kHistoryCellPadding);
        m_table->setColumnWidth(column, width);
    }
}

void HistoryShiftCard::fitHeight()
{
    // The header and the scroll bar keep their heights whatever the rows;
    // the header forgets its measure at every reset, and measuring it again
    // for each card was most of what a reload cost the screen.
    if (m_chromeHeight < 0) {
        m_chromeHeight = m_table->horizontalHeader()->sizeHint().height()
            + m_table->horizontalScrollBar()->sizeHint().height() + 2;
    }
    m_table->setFixedHeight(m_chromeHeight + m_model->rowCount() * kHistoryRowHeight);
}
