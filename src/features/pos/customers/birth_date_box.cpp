/*
 * Shows an optional birth date in a clickable box with a button to clear it. A left click opens
 * the date picker supplied by the services; picking and clearing both change m_date, redraw and
 * then emit dateChanged. The constructor only draws, so a preset date is not reported as a change.
 */
#include "features/pos/customers/birth_date_box.h"

#include "services/customers/customer_history_format.h"
#include "ui/widgets/crm_icons.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

BirthDateBox::BirthDateBox(CrmServices services, std::optional<QDate> date, QWidget *parent)
    : QFrame(parent), m_with(services.withDefaults()), m_date(std::move(date))
{
    setObjectName(QStringLiteral("birthDateBox"));
    setStyleSheet(
        QivTheme::css(QStringLiteral("QFrame#birthDateBox { border: 1px solid @borderStrong;"
                                     " border-radius: @radiusChip; background: white; }"
                                     "QPushButton#clearDateButton { border: none; background: transparent; }")));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(8);
    row->addWidget(CrmParts::iconLabel(CrmIcons::Shape::Cake, QivTheme::textSecondary(), 18, this));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("birthDateLabel"));
    row->addWidget(m_text, 1);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("clearDateButton"));
    m_clear->setIcon(CrmIcons::icon(CrmIcons::Shape::Close, QivTheme::textSecondary(), 14));
    m_clear->setFixedSize(24, 24);
    m_clear->setFlat(true);
    connect(m_clear, &QPushButton::clicked, this, &BirthDateBox::clear);
    row->addWidget(m_clear);
    redraw();
}

void BirthDateBox::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged out of the box before release does not open the picker. Clicks on
    // the clear button are handled by the button itself.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPicker();
}

void BirthDateBox::openPicker()
{
    // The box may be destroyed while the picker is open, so this is tested before m_date is
    // touched.
    const QPointer<BirthDateBox> self(this);
    // Allows dates from 1 January 1900 to today and starts at the current value, or at 1 January
    // 2000 if there is none.
    const std::optional<QDate> picked = m_with.pickDate(this,
        { QStringLiteral("Tanggal Lahir"), QDate(1900, 1, 1), Clock::now().date(),
            m_date.value_or(QDate(2000, 1, 1)) });
    if (!self || !picked)
        return;
    m_date = *picked;
    redraw();
    Q_EMIT dateChanged();
}

void BirthDateBox::clear()
{
    m_date.reset();
    redraw();
    Q_EMIT dateChanged();
}

// Derives label, text role and clear button from m_date alone, so it must run after each change.
// Without a date the faint placeholder shows and the button is hidden.
void BirthDateBox::redraw()
{
    if (m_date) {
        m_text->setText(CustomerHistoryFormat::fmtDate(*m_date));
        QivTheme::setRole(m_text, QivTheme::Role::Body);
    } else {
        m_text->setText(QStringLiteral("Tgl Lahir"));
        QivTheme::setRole(m_text, QivTheme::Role::Faint);
    }
    m_clear->setVisible(m_date.has_value());
}
