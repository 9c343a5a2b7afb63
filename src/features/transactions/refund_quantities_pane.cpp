/*
 * Lets the user choose how many units of each refundable line to give back and shows what that
 * amounts to. m_lines and m_quantities run in parallel, as do the lists of buttons and counts, so
 * one index names a line in all of them. A button goes through lower() or raise() to
 * setQuantity(), which stores the value, redraws and then emits changed(). Sums and limits come
 * from RefundComputation and are worked out again on each call, so total() and refundLines()
 * follow the current quantities.
 */
#include "features/transactions/refund_quantities_pane.h"

#include "orders/refund_computation.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Used both for the rows and for the height of the scroll area, so the two stay in step. The 34
// pixel buttons have to fit into it.
constexpr int kRefundLineHeight = 36;
constexpr int kRefundLineSpacing = 6;
// Lines shown at once; half of the next one tells that the list scrolls.
constexpr qsizetype kRefundLinesShown = 3;
} // namespace

// m_lines is set once here and not changed later, which lets the rows keep plain indexes. Nothing
// is emitted during construction, so an owner has to read the starting state itself.
RefundQuantitiesPane::RefundQuantitiesPane(const Transaction &sale, QWidget *parent)
    : QWidget(parent), m_sale(sale), m_lines(RefundComputation::refundableLines(sale))
{
    setObjectName(QStringLiteral("refundQuantities"));
    for (const TransactionItem &line : std::as_const(m_lines))
        m_quantities.append(line.quantity);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *heading = new QLabel(QStringLiteral("Qty Refund per Item"), this);
    heading->setFont(QivTheme::textFont(13, QFont::DemiBold));
    column->addWidget(heading);
    // A long sale scrolls its lines in a few rows' height, so the
    // authorisers below keep their room on a short screen.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("refundLinesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    auto *linesBox = new QWidget;
    auto *linesColumn = new QVBoxLayout(linesBox);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(kRefundLineSpacing);
    for (int i = 0; i < m_lines.size(); ++i) {
        auto *row = new QWidget(linesBox);
        row->setObjectName(QStringLiteral("refundLine"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *name = new QLabel(m_lines.at(i).productName, row);
        name->setObjectName(QStringLiteral("refundLineName"));
        name->setWordWrap(true);
        layout->addWidget(name, 1);
        auto *minus = new QToolButton(row);
        minus->setObjectName(QStringLiteral("refundLineMinus"));
        minus->setText(QStringLiteral("−"));
        minus->setFixedSize(34, 34);
        auto *count = new QLabel(row);
        count->setObjectName(QStringLiteral("refundLineQuantity"));
        count->setAlignment(Qt::AlignCenter);
        count->setMinimumWidth(36);
        count->setFont(QivTheme::textFont(13, QFont::Bold));
        auto *plus = new QToolButton(row);
        plus->setObjectName(QStringLiteral("refundLinePlus"));
        plus->setText(QStringLiteral("+"));
        plus->setFixedSize(34, 34);
        for (QToolButton *button : { minus, plus }) {
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(
                QivTheme::css(QStringLiteral("QToolButton { background: @subtleFill; border: 1px solid @border;"
                                             " border-radius: @radiusChip; font-size: @fontXl; font-weight: 700; }"
                                             " QToolButton:disabled { color: @textFaint; }")));
        }
        // i is captured by value, since the loop variable is gone by the time of a click.
        connect(minus, &QToolButton::clicked, this, [this, i] { lower(i); });
        connect(plus, &QToolButton::clicked, this, [this, i] { raise(i); });
        layout->addWidget(minus);
        layout->addWidget(count);
        layout->addWidget(plus);
        row->setFixedHeight(kRefundLineHeight);
        linesColumn->addWidget(row);
        m_minus.append(minus);
        m_plus.append(plus);
        m_counts.append(count);
    }
    linesColumn->addStretch(1);
    scroll->setWidget(linesBox);
    const int shown = int(std::min<qsizetype>(m_lines.size(), kRefundLinesShown));
    // The last row has no spacing below it, hence the subtraction. One line gives 36, three give 3
    // * 42 - 6 = 120, and five give 120 + 18 = 138. With no lines max() turns -6 into 0.
    scroll->setFixedHeight(std::max(0, shown * (kRefundLineHeight + kRefundLineSpacing) - kRefundLineSpacing)
        + (m_lines.size() > kRefundLinesShown ? kRefundLineHeight / 2 : 0));
    column->addWidget(scroll);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    QivTheme::setRole(rule, QivTheme::Role::Divider);
    column->addWidget(rule);
    auto *totalRow = new QHBoxLayout;
    auto *totalLabel = new QLabel(QStringLiteral("Total Refund"), this);
    totalLabel->setFont(QivTheme::textFont(14, QFont::Bold));
    totalRow->addWidget(totalLabel);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("refundTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setStyleSheet(QivTheme::css(QStringLiteral("color: @error; font-size: 16pt; font-weight: 700;")));
    totalRow->addWidget(m_total, 1);
    column->addLayout(totalRow);
    m_paidBack = new QLabel(this);
    m_paidBack->setObjectName(QStringLiteral("refundPaidBack"));
    m_paidBack->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_paidBack->setWordWrap(true);
    m_paidBack->setStyleSheet(QivTheme::css(QStringLiteral("color: @textMuted;")));
    column->addWidget(m_paidBack);
    // Fills in the counts, totals and button states, so it has to come after m_total and
    // m_paidBack are created.
    redraw();
}

void RefundQuantitiesPane::setQuantity(int line, double quantity)
{
    // An unknown line is ignored without a signal. The quantity is stored as given, since its
    // limits are tested in lower() and raise().
    if (line < 0 || line >= m_quantities.size())
        return;
    m_quantities[line] = quantity;
    // Redrawn before the signal, so a listener finds the labels and total() in agreement.
    // changed() is emitted even when the value is the same.
    redraw();
    Q_EMIT changed();
}

void RefundQuantitiesPane::lower(int line)
{
    if (line >= 0 && line < m_quantities.size() && RefundComputation::canLower(m_quantities.at(line)))
        setQuantity(line, m_quantities.at(line) - 1);
}

void RefundQuantitiesPane::raise(int line)
{
    // The ceiling is the line's own quantity, which is also where its count started.
    if (line >= 0 && line < m_quantities.size()
        && RefundComputation::canRaise(m_quantities.at(line), m_lines.at(line).quantity))
        setQuantity(line, m_quantities.at(line) + 1);
}

double RefundQuantitiesPane::total() const
{
    return RefundComputation::total(m_lines, m_quantities, m_sale.grandTotal);
}

QList<TransactionItem> RefundQuantitiesPane::refundLines() const
{
    return RefundComputation::refundLines(m_lines, m_quantities);
}

void RefundQuantitiesPane::redraw()
{
    // trunc() cuts 2.5 to 2, and 3.7 to 3 where formatting alone would round up to 4. Adding 0.0
    // turns the -0.0 that trunc(-0.5) yields into 0.0, so a zero gets no minus sign.
    for (int i = 0; i < m_lines.size(); ++i) {
        // Whole units only; a fraction is not shown.
        m_counts.at(i)->setText(QString::number(std::trunc(m_quantities.at(i)) + 0.0, 'f', 0));
        m_minus.at(i)->setEnabled(RefundComputation::canLower(m_quantities.at(i)));
        m_plus.at(i)->setEnabled(RefundComputation::canRaise(m_quantities.at(i), m_lines.at(i).quantity));
    }
    // Computed once, so the amount and the way it is paid back rest on the same figure.
    const double refund = total();
    m_total->setText(CurrencyFormatter::format(refund));
    m_paidBack->setText(QStringLiteral("Dikembalikan: ")
        + RefundComputation::paidBackText(RefundComputation::paidBack(m_sale, refund)));
}
