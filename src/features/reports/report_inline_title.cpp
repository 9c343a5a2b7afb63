/*
 * Lays out a report heading as one row: an optional back button, then a column with the bold title
 * and the caption under it. Everything is decided in the constructor. The texts go straight into
 * labels and are not kept, so a different title or subtitle needs a new widget.
 */
#include "features/reports/report_inline_title.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReportInlineTitle::ReportInlineTitle(
    const QString &title, const QString &subtitle, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("reportInlineTitle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // An empty std::function throws when called, so the button exists only when there is something
    // to call.
    if (m_onBack) {
        auto *back = new QPushButton(this);
        back->setObjectName(QStringLiteral("reportBack"));
        back->setFlat(true);
        back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::textOnSurface(), 22));
        back->setIconSize(QSize(22, 22));
        back->setFixedSize(40, 40);
        back->setCursor(Qt::PointingHandCursor);
        connect(back, &QPushButton::clicked, this, [this] { m_onBack(); });
        row->addWidget(back);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("reportTitle"));
    heading->setFont(QivTheme::textFont(17, QFont::Bold));
    QivTheme::setRole(heading, QivTheme::Role::Body);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto *under = new QLabel(subtitle, this);
        under->setObjectName(QStringLiteral("reportSubtitle"));
        under->setFont(QivTheme::textFont(11.5, QFont::Normal));
        QivTheme::setRole(under, QivTheme::Role::Caption);
        texts->addWidget(under);
    }
    // The texts take all the stretch, so spare width never opens a gap beside the back button.
    row->addLayout(texts, 1);
}
