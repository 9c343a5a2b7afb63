/*
 * Asks for one day on a calendar limited to a range. ask() runs the dialog until it is answered
 * and returns the selected day, or nothing when it is dismissed. The constructor ties both the
 * button and the calendar's own activation to Accepted.
 */
#include "features/promos/promo_date_dialog.h"

#include "ui/widgets/catalogue_form_parts.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// `first` must not lie after `last`, as the clamp of the initial day needs an ordered range.
PromoDateDialog::PromoDateDialog(QWidget *context, const QDate &initial, const QDate &first, const QDate &last)
    : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("promoDateLayer"));
    setMaxCardWidth(380);
    auto *card = CatalogueFormParts::card(QStringLiteral("promoDateCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 12);
    m_calendar = new QCalendarWidget(card);
    m_calendar->setObjectName(QStringLiteral("promoDateCalendar"));
    m_calendar->setDateRange(first, last);
    // A day outside the range (a clock far off) opens at the nearest end.
    m_calendar->setSelectedDate(qBound(first, initial, last));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    column->addWidget(m_calendar);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = CatalogueFormParts::textButton(QStringLiteral("Batal"), QStringLiteral("promoDateCancel"), card);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    auto *choose = CatalogueFormParts::primaryButton(QStringLiteral("Pilih"), QStringLiteral("promoDateChoose"), card);
    connect(choose, &QPushButton::clicked, this, [this] { done(Accepted); });
    // A double click or Enter on a day counts as choosing it, without the button.
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { done(Accepted); });
    actions->addWidget(choose);
    column->addLayout(actions);
    setCard(card);
}

std::optional<QDate> PromoDateDialog::ask(QWidget *context, const QDate &initial, const QDate &first, const QDate &last)
{
    // exec() runs its own event loop, in which the dialog may be destroyed along with its
    // surroundings. The guarded pointer turns that into "no day" and keeps the code below off a
    // dead object.
    QPointer<PromoDateDialog> dialog = new PromoDateDialog(context, initial, first, last);
    const int answer = dialog->exec();
    if (!dialog)
        return std::nullopt;
    // Read while the dialog still exists; deleteLater() frees it afterwards from the event loop.
    const QDate picked = dialog->m_calendar->selectedDate();
    dialog->deleteLater();
    if (answer != Accepted)
        return std::nullopt;
    return picked;
}
