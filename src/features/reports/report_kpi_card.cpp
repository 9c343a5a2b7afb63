/*
 * Shows one figure under its caption and paints the tile behind them by hand. The full strings
 * stay in the members while the labels hold only what fits, so each resize cuts again from the
 * full text and a widened card gets its words back.
 */
#include "features/reports/report_kpi_card.h"

#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kKpiStripe = 3;
constexpr int kKpiRadius = 10;

} // namespace

ReportKpiCard::ReportKpiCard(const QString &label, const QString &value, const QColor &accentColor, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value), m_accent(accentColor)
{
    setObjectName(QStringLiteral("reportKpiCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kKpiStripe + 10, 8, 10, 8);
    column->setSpacing(4);
    column->addStretch(1);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("reportKpiLabel"));
    m_caption->setFont(QivTheme::textFont(10.5, QFont::Normal));
    QivTheme::setRole(m_caption, QivTheme::Role::Caption);
    column->addWidget(m_caption);
    m_figure = new QLabel(this);
    m_figure->setObjectName(QStringLiteral("reportKpiValue"));
    m_figure->setFont(QivTheme::textFont(14, QFont::Bold));
    QivTheme::setRole(m_figure, QivTheme::Role::Body);
    column->addWidget(m_figure);
    column->addStretch(1);
    // A label otherwise claims its whole text as minimum width, and the layout could not shrink
    // the card.
    m_caption->setMinimumWidth(1);
    m_figure->setMinimumWidth(1);
    m_caption->setToolTip(label);
    m_figure->setToolTip(value);
    elide();
}

void ReportKpiCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // The half-pixel inset keeps the 1-pixel border on whole pixels and inside the widget.
    tile.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kKpiRadius, kKpiRadius);
    painter.fillPath(tile, QivTheme::surface());
    painter.setPen(QPen(QivTheme::border(), 1));
    painter.drawPath(tile);
    painter.save();
    // The stripe is a plain rectangle; the clip gives it the tile's rounded corners.
    painter.setClipPath(tile);
    painter.fillRect(QRectF(0, 0, kKpiStripe, height()), m_accent);
    painter.restore();
}

void ReportKpiCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void ReportKpiCard::elide()
{
    // The side margins take 13 + 10 pixels, so a 120-pixel card leaves 97 for text. Below 33 the
    // floor of 10 holds.
    const int room = std::max(10, width() - kKpiStripe - 20);
    m_caption->setText(m_caption->fontMetrics().elidedText(m_label, Qt::ElideRight, room));
    m_figure->setText(m_figure->fontMetrics().elidedText(m_value, Qt::ElideRight, room));
}
