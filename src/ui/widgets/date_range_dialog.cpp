/*
 * Lets the user mark a span of days by clicking a calendar, keeping the range in m_from and an
 * optional m_to. An empty m_to means the range is still open. Each valid click goes through
 * pick(), which changes those two fields and calls refresh() to bring the summary, the save button
 * and the marked days into line. ask() runs the dialog and returns what the save button stored.
 */
#include "ui/widgets/date_range_dialog.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/date_formatter.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

// m_to starts with a value, so the dialog opens on a complete range and the first click begins a
// new one.
DateRangeDialog::DateRangeDialog(QWidget *context, QDate first, QDate last, Range current, const QString &title)
    : QivModalBarrier(context), m_from(current.first), m_to(current.second)
{
    setObjectName(QStringLiteral("dateRangeLayer"));
    setMaxCardWidth(420);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("dateRangeCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#dateRangeCard { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("dateRangeTitle"));
    heading->setStyleSheet(QivTheme::titleStyle(16));
    column->addWidget(heading);
    m_summary = new QLabel(card);
    m_summary->setObjectName(QStringLiteral("dateRangeSummary"));
    m_summary->setStyleSheet(QivTheme::css(QStringLiteral("font-size: 13px; color: @primary; font-weight: 600;")));
    column->addWidget(m_summary);
    m_calendar = new QCalendarWidget(card);
    m_calendar->setObjectName(QStringLiteral("dateRangeCalendar"));
    m_calendar->setMinimumDate(first);
    m_calendar->setMaximumDate(last);
    m_calendar->setSelectedDate(m_from);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Uses clicked rather than a selection change, because a second click on the same day must
    // still arrive to make a one-day range.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangeDialog::pick);
    column->addWidget(m_calendar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card);
    cancel->setObjectName(QStringLiteral("dateRangeCancel"));
    cancel->setMinimumHeight(40);
    cancel->setStyleSheet(QivTheme::textButtonStyle());
    connect(cancel, &QPushButton::clicked, this, &DateRangeDialog::reject);
    buttons->addWidget(cancel);
    m_save = new QPushButton(QStringLiteral("Simpan"), card);
    m_save->setObjectName(QStringLiteral("dateRangeSave"));
    m_save->setMinimumHeight(40);
    m_save->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { border: none; border-radius: 10px; background: %1;"
                                     " color: white; padding: 0 18px; font-weight: 600; }"
                                     " QPushButton:disabled { background: @borderStrong; }"))
            .arg(QivTheme::primary().name()));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The button is enabled only while m_to is set, so an open range cannot be saved by
        // clicking it.
        m_answer = range();
        accept();
    });
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    setCard(card);
    // Has to come after the label, the button and the calendar exist, as refresh() uses all three.
    refresh();
}

void DateRangeDialog::pick(QDate day)
{
    if (!day.isValid())
        return;
    // From a complete 3 to 7, clicking 10 opens a new range at 10; then 12 closes it as 10 to 12,
    // 10 again closes it as a single day, and 8 starts over at 8.
    if (m_to || day < m_from) {
        m_from = day;
        m_to.reset();
    } else {
        m_to = day;
    }
    refresh();
}

void DateRangeDialog::refresh()
{
    const QDateTime from(m_from, QTime(0, 0));
    m_summary->setText(m_to ? DateFormatter::formatDate(from) + QStringLiteral(" - ")
                + DateFormatter::formatDate(QDateTime(*m_to, QTime(0, 0)))
                            : DateFormatter::formatDate(from) + QStringLiteral(" - …"));
    m_save->setEnabled(m_to.has_value());
    // A null date clears every date format, removing the marks of the previous range before the
    // new ones are set.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat marked;
    marked.setBackground(QivTheme::primaryFill());
    // An open range marks just its first day; 30 January to 2 February marks four days, both ends
    // included.
    for (QDate day = m_from; day.isValid() && day <= m_to.value_or(m_from); day = day.addDays(1))
        m_calendar->setDateTextFormat(day, marked);
}

std::optional<DateRangeDialog::Range> DateRangeDialog::ask(
    QWidget *context, QDate first, QDate last, Range current, const QString &title)
{
    QPointer<DateRangeDialog> dialog = new DateRangeDialog(context, first, last, current, title);
    dialog->exec();
    // Null when the dialog was destroyed during exec(); there is then nothing to read or delete.
    if (!dialog)
        return std::nullopt;
    const std::optional<Range> answer = dialog->answer();
    delete dialog.data();
    return answer;
}
