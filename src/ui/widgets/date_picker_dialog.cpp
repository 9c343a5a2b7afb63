/*
 * Shows a calendar limited to the requested days and hands back the chosen one as an optional. The
 * constructor builds the card and wires the buttons; pick() runs the dialog, reads the answer and
 * deletes it. m_answer is written only by the OK button, so an empty value means the dialog closed
 * some other way.
 */
#include "ui/widgets/date_picker_dialog.h"

#include "ui/widgets/dialog_card.h"
#include "ui/widgets/qiv_theme.h"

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
    const DialogCard card = DialogCard::make(QStringLiteral("datePickerCard"), 16, 16);
    auto *help = new QLabel(request.helpText, card.frame);
    help->setTextFormat(Qt::PlainText);
    help->setStyleSheet(QivTheme::secondaryTextStyle());
    card.column->addWidget(help);

    m_calendar = new QCalendarWidget(card.frame);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setDateRange(request.first, request.last);
    // Pulls the initial day into the bounds, which needs first to be no later than last: with 1 to
    // 31 March, an initial 5 April selects 31 March.
    m_calendar->setSelectedDate(qBound(request.first, request.initial, request.last));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    card.column->addWidget(m_calendar);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card.frame);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setMinimumHeight(36);
    cancel->setStyleSheet(QivTheme::textButtonStyle());
    connect(cancel, &QPushButton::clicked, this, &DatePickerDialog::reject);
    actions->addWidget(cancel);
    auto *ok = new QPushButton(QStringLiteral("OK"), card.frame);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setMinimumHeight(40);
    ok->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: @primary; border: none; color: white; "
                                                   "font-weight: 600; padding: 0 16px; border-radius: 8px; }")));
    actions->addWidget(ok);
    card.column->addLayout(actions);
    // Clicking a day only moves the calendar's selection; it becomes the answer here, stored
    // before accept() so it is in place once the dialog closes.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_answer = m_calendar->selectedDate();
        accept();
    });

    setMaxCardWidth(380);
    setCard(card.frame);
}

std::optional<QDate> DatePickerDialog::pick(QWidget *context, const Request &request)
{
    // The dialog can be destroyed while exec() is running; the QPointer then turns null and pick()
    // answers nothing instead of touching a dead object.
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(context, request);
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    // Copied out before the delete, since the answer lives inside the dialog.
    const std::optional<QDate> answer = dialog->answer();
    delete dialog.data();
    return answer;
}
