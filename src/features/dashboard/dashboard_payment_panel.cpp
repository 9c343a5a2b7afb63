/*
 * Shows how takings divide between cash and non-cash, and how far each payment label fills its own
 * track. The constructor builds the fixed parts with the bar and its legend hidden, and setFigures
 * fills them on each load. It passes the two sums to setSplit, has DashboardScreenRules order the
 * labels, and grows or shrinks m_rows to match before writing each row. Widths come from layout
 * stretch factors, so the bars follow the panel's width without any resize code.
 */
#include "features/dashboard/dashboard_payment_panel.h"

#include "features/dashboard/dashboard_panel_parts.h"
#include "services/shifts/dashboard_screen_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The style sheet has no selector and would reach child widgets too, so keep a block without
// children.
QFrame *paymentBlock(const QColor &colour, const QString &objectName, int radius)
{
    auto *block = new QFrame;
    block->setObjectName(objectName);
    block->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(QivTheme::hex(colour)).arg(radius));
    return block;
}

QWidget *legendEntry(const QColor &colour, const QString &objectName)
{
    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QFrame *dot = paymentBlock(colour, QString(), 2);
    dot->setFixedSize(10, 10);
    row->addWidget(dot);
    auto *label = new QLabel;
    label->setObjectName(objectName);
    QivTheme::setRole(label, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    row->addWidget(label);
    return entry;
}

// Finds the label by type: the entry's dot is a plain QFrame, so the only QLabel below the entry
// is the right one. A second label in legendEntry would make this lookup ambiguous.
void setLegend(QWidget *entry, const QString &text)
{
    entry->findChild<QLabel *>()->setText(text);
}

// A weight written only when it changes: each write lays the page out again.
void updateStretch(QBoxLayout *layout, int index, int stretch)
{
    if (layout->stretch(index) != stretch)
        layout->setStretch(index, stretch);
}

} // namespace

DashboardPaymentPanel::DashboardPaymentPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *inner = nullptr;
    outer->addWidget(DashboardPanelParts::card(this, &inner));
    inner->addLayout(DashboardPanelParts::titleRow(
        DashboardIcons::Shape::PieChart, QStringLiteral("Metode Pembayaran"), QStringLiteral("Hari ini"), nullptr));
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    inner->addLayout(m_body);

    m_empty = DashboardPanelParts::emptyText(
        QStringLiteral("Belum ada transaksi hari ini"), QStringLiteral("paymentEmpty"));
    // An explicit hide() keeps the label hidden when the panel itself is first shown, until
    // setFigures decides. The bar and the legend entries below rely on the same.
    m_empty->hide();
    m_body->addWidget(m_empty);

    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("splitBar"));
    m_bar->setFixedHeight(8);
    m_segments = new QHBoxLayout(m_bar);
    m_segments->setContentsMargins(0, 0, 0, 0);
    m_segments->setSpacing(0);
    // The order of adding counts: setSplit addresses cash as item 0 and non-cash as item 1 of
    // m_segments.
    m_cash = paymentBlock(QivTheme::emerald(), QStringLiteral("splitCash"), 4);
    m_segments->addWidget(m_cash, 1);
    m_nonCash = paymentBlock(QivTheme::primary(), QStringLiteral("splitNonCash"), 4);
    m_nonCash->hide();
    m_segments->addWidget(m_nonCash);
    m_bar->hide();
    m_body->addWidget(m_bar);
    // With both entries hidden the legend's row takes no room at all.
    auto *legend = new QHBoxLayout;
    legend->setSpacing(16);
    m_cashLegend = legendEntry(QivTheme::emerald(), QStringLiteral("legendCash"));
    m_cashLegend->hide();
    legend->addWidget(m_cashLegend);
    m_nonCashLegend = legendEntry(QivTheme::primary(), QStringLiteral("legendNonCash"));
    m_nonCashLegend->hide();
    legend->addWidget(m_nonCashLegend);
    legend->addStretch(1);
    m_body->addLayout(legend);
}

// The empty text depends on `labels` alone and the split bar on the two sums alone, so either can
// show without the other. Rows are reused by position: with 3 rows and 5 labels two are added,
// with 5 rows and 3 labels the last two are deleted.
void DashboardPaymentPanel::setFigures(double cash, double nonCash, const QList<std::pair<QString, double>> &labels)
{
    const double total = cash + nonCash;
    m_empty->setVisible(labels.isEmpty());
    setSplit(cash, nonCash);

    const QList<std::pair<QString, double>> ordered = DashboardScreenRules::labelsByAmount(labels);
    // Deleting the row's widget also takes it out of m_body and deletes the labels, track and
    // layouts inside it.
    while (m_rows.size() > ordered.size())
        delete m_rows.takeLast().widget;
    while (m_rows.size() < ordered.size()) {
        m_rows.append(makeRow());
        m_body->addWidget(m_rows.last().widget);
    }
    // Each row is rewritten in full, since a new order can put another label at the same position.
    for (int i = 0; i < ordered.size(); ++i) {
        const auto &[label, amount] = ordered[i];
        const Row &row = m_rows[i];
        row.name->setText(label);
        setFill(row, DashboardScreenRules::labelFill(amount, total));
        row.value->setText(CurrencyFormatter::format(amount));
    }
}

// With a sum of zero or less it returns before splitBar, so the weights and legend texts keep
// their last values while hidden.
void DashboardPaymentPanel::setSplit(double cash, double nonCash)
{
    const bool shown = cash + nonCash > 0;
    m_bar->setVisible(shown);
    m_cashLegend->setVisible(shown);
    m_nonCashLegend->setVisible(shown);
    if (!shown)
        return;
    const DashboardScreenRules::SplitBar split = DashboardScreenRules::splitBar(cash, nonCash);
    m_cash->setProperty("weight", split.cashWeight);
    updateStretch(m_segments, 0, split.cashWeight);
    // A hidden widget gets no room in a box layout, so cash takes the full width and the old
    // non-cash stretch needs no reset.
    m_nonCash->setVisible(split.nonCashWeight > 0);
    if (split.nonCashWeight > 0) {
        m_nonCash->setProperty("weight", split.nonCashWeight);
        updateStretch(m_segments, 1, split.nonCashWeight);
    }
    setLegend(m_cashLegend, split.cashLegend);
    setLegend(m_nonCashLegend, split.nonCashLegend);
}

// The row comes back without texts, fill or parent; setFigures adds its widget to m_body and
// writes the rest.
DashboardPaymentPanel::Row DashboardPaymentPanel::makeRow()
{
    Row row;
    row.widget = new QWidget;
    row.widget->setObjectName(QStringLiteral("paymentRow"));
    auto *line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    row.name = new QLabel;
    row.name->setObjectName(QStringLiteral("paymentLabel"));
    // Fixed widths for the name and the amount make the tracks of all rows start and end at the
    // same places.
    row.name->setFixedWidth(100);
    line->addWidget(row.name);
    // A track with a violet fill over the label's share of its width.
    row.track = new QFrame;
    row.track->setObjectName(QStringLiteral("paymentTrack"));
    row.track->setFixedHeight(20);
    row.track->setStyleSheet(QivTheme::css(QStringLiteral("QFrame#paymentTrack { background: @subtleFill; "
                                                          "border-radius: 6px; }")));
    row.trackLine = new QHBoxLayout(row.track);
    row.trackLine->setContentsMargins(0, 0, 0, 0);
    row.trackLine->setSpacing(0);
    row.trackLine->addWidget(paymentBlock(QivTheme::primary(), QStringLiteral("paymentFill"), 6));
    line->addWidget(row.track, 1);
    row.value = new QLabel;
    row.value->setObjectName(QStringLiteral("paymentAmount"));
    row.value->setFixedWidth(100);
    row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row.value);
    return row;
}

// `fill` (0..1) of the track is violet: the fill's weight against the empty
// rest's, and no rest at all when full.
void DashboardPaymentPanel::setFill(const Row &row, double fill)
{
    row.track->setProperty("fill", fill);
    // Stretch factors are integers, so the share is scaled to thousandths: 0.256 gives 256 against
    // 744. A fill of 1.0 gives 1000 against 0, and the spacer is taken out; takeAt only detaches
    // the item, hence the delete.
    const int filled = int(std::round(fill * 1000));
    const int rest = 1000 - filled;
    updateStretch(row.trackLine, 0, filled);
    // Item 0 is the violet block and item 1, when present, the spacer. A new row has only item 0,
    // so its first partial fill adds the spacer.
    const bool hasRest = row.trackLine->count() > 1;
    if (rest > 0 && !hasRest)
        row.trackLine->addStretch(rest);
    else if (rest > 0)
        updateStretch(row.trackLine, 1, rest);
    else if (hasRest)
        delete row.trackLine->takeAt(1);
}
