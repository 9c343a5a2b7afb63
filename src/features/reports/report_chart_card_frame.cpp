/*
 * Gives a chart card its frame and title, and a notice to put in place of a chart. build() comes
 * first; its column is what addEmpty() expects.
 */
#include "features/reports/report_chart_card_frame.h"

#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *ReportChartCardFrame::build(
    QWidget *card, const QString &objectName, const QString &title, int bottomMargin)
{
    card->setObjectName(objectName);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::Card);
    // Installs itself as the card's layout, so the card must not have one already.
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, bottomMargin);
    column->setSpacing(8);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("reportChartTitle"));
    heading->setFont(QivTheme::textFont(13, QFont::Bold));
    QivTheme::setRole(heading, QivTheme::Role::Body);
    column->addWidget(heading);
    return column;
}

void ReportChartCardFrame::addEmpty(QVBoxLayout *column, int height)
{
    auto *empty = new QLabel(QStringLiteral("Belum ada data"), column->parentWidget());
    empty->setObjectName(QStringLiteral("reportChartEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    // Given the chart's height, the notice keeps an empty card as tall as a filled one.
    empty->setFixedHeight(height);
    QivTheme::setRole(empty, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    column->addWidget(empty);
}
