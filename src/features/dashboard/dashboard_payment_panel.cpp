#include "features/dashboard/dashboard_payment_panel.h"

#include "features/dashboard/dashboard_panel_parts.h"
#include "services/shifts/dashboard_screen_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QFrame *paymentBlock(const QColor &colour, const QString &objectName, int radius)
{
    auto *block = new QFrame;
    block->setObjectName(objectName);
    block->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(QivTheme::hex(colour)).arg(radius));
    return block;
}

QWidget *legendEntry(const QColor &colour, const QString &text, const QString &objectName)
{
    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QFrame *dot = paymentBlock(colour, QString(), 2);
    dot->setFixedSize(10, 10);
    row->addWidget(dot);
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    QivTheme::setRole(label, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    row->addWidget(label);
    return entry;
}

// A track with a violet fill over `fill` (0..1) of its width.
QWidget *labelBar(double fill)
{
    auto *track = new QFrame;
    track->setObjectName(QStringLiteral("paymentTrack"));
    track->setFixedHeight(20);
    track->setStyleSheet(QivTheme::css(QStringLiteral("QFrame#paymentTrack { background: @subtleFill; "
                                                      "border-radius: 6px; }")));
    track->setProperty("fill", fill);
    auto *row = new QHBoxLayout(track);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int filled = int(std::round(fill * 1000));
    row->addWidget(paymentBlock(QivTheme::primary(), QStringLiteral("paymentFill"), 6), filled);
    if (filled < 1000)
        row->addStretch(1000 - filled);
    return track;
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
}

void DashboardPaymentPanel::setFigures(double cash, double nonCash, const QList<std::pair<QString, double>> &labels)
{
    DashboardPanelParts::clear(m_body);
    const double total = cash + nonCash;
    if (labels.isEmpty())
        m_body->addWidget(DashboardPanelParts::emptyText(
            QStringLiteral("Belum ada transaksi hari ini"), QStringLiteral("paymentEmpty")));
    if (total > 0) {
        const DashboardScreenRules::SplitBar split = DashboardScreenRules::splitBar(cash, nonCash);
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("splitBar"));
        bar->setFixedHeight(8);
        auto *segments = new QHBoxLayout(bar);
        segments->setContentsMargins(0, 0, 0, 0);
        segments->setSpacing(0);
        QFrame *cashPart = paymentBlock(QivTheme::emerald(), QStringLiteral("splitCash"), 4);
        cashPart->setProperty("weight", split.cashWeight);
        segments->addWidget(cashPart, split.cashWeight);
        if (split.nonCashWeight > 0) {
            QFrame *nonCashPart = paymentBlock(QivTheme::primary(), QStringLiteral("splitNonCash"), 4);
            nonCashPart->setProperty("weight", split.nonCashWeight);
            segments->addWidget(nonCashPart, split.nonCashWeight);
        }
        m_body->addWidget(bar);
        auto *legend = new QHBoxLayout;
        legend->setSpacing(16);
        legend->addWidget(legendEntry(QivTheme::emerald(), split.cashLegend, QStringLiteral("legendCash")));
        legend->addWidget(legendEntry(QivTheme::primary(), split.nonCashLegend, QStringLiteral("legendNonCash")));
        legend->addStretch(1);
        m_body->addLayout(legend);
    }
    for (const auto &[label, amount] : DashboardScreenRules::labelsByAmount(labels)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("paymentRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *name = new QLabel(label);
        name->setObjectName(QStringLiteral("paymentLabel"));
        name->setFixedWidth(100);
        line->addWidget(name);
        line->addWidget(labelBar(DashboardScreenRules::labelFill(amount, total)), 1);
        auto *value = new QLabel(CurrencyFormatter::format(amount));
        value->setObjectName(QStringLiteral("paymentAmount"));
        value->setFixedWidth(100);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        m_body->addWidget(row);
    }
}
