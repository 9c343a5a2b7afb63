/*
 * Shows a calendar limited to the requested range and returns the chosen day, or nothing if the
 * dialog closes without OK. pick() runs the whole exchange: it creates the dialog, blocks in
 * exec(), copies the answer and deletes the dialog.
 */
#include "features/customers/date_picker_dialog.h"

#include "features/customers/crm_parts.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DatePickerDialog::DatePickerDialog(QWidget *context, const Request &request) : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("datePickerDialog"));
    const CrmParts::Card card = CrmParts::makeCard(QStringLiteral("datePickerCard"));
    card.column->addWidget(CrmParts::captionLabel(request.helpText, card.frame));

    m_calendar = new QCalendarWidget(card.frame);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setDateRange(request.first, request.last);
    // Clamps the initial day into the range: with 1 to 31 March allowed, 5 April opens on 31
    // March.
    m_calendar->setSelectedDate(qBound(request.first, request.initial, request.last));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    card.column->addWidget(m_calendar);

    QPushButton *ok = CrmParts::addCancelConfirmRow(this, card, QStringLiteral("OK"), QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, this, [this] {
        m_answer = m_calendar->selectedDate();
        accept();
    });

    setMaxCardWidth(380);
    setCard(card.frame);
}

std::optional<QDate> DatePickerDialog::pick(QWidget *context, const Request &request)
{
    // exec() runs a nested event loop in which the dialog can be destroyed, for instance with its
    // parent. The QPointer then turns null, avoiding a read and a second delete of a dead object.
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(context, request);
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    const std::optional<QDate> answer = dialog->answer();
    delete dialog.data();
    return answer;
}
