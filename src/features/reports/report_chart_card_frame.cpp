#include "features/reports/report_chart_card_frame.h"

#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *ReportChartCardFrame::build(
    QWidget *card, const QString &objectName, const QString &title, int bottomMargin)
{
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QivTheme::css(QLatin1Char('#') + objectName
        + QStringLiteral(" { background: white; border: 1px solid @border; border-radius: 12px; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, bottomMargin);
    column->setSpacing(8);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("reportChartTitle"));
    heading->setFont(QivTheme::textFont(13, QFont::Bold));
    heading->setStyleSheet(QivTheme::css(QStringLiteral("color: @textOnSurface;")));
    column->addWidget(heading);
    return column;
}

void ReportChartCardFrame::addEmpty(QVBoxLayout *column, int height)
{
    auto *empty = new QLabel(QStringLiteral("Belum ada data"), column->parentWidget());
    empty->setObjectName(QStringLiteral("reportChartEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFixedHeight(height);
    empty->setStyleSheet(QivTheme::captionStyle(13));
    column->addWidget(empty);
}
