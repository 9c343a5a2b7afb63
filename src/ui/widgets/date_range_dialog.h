#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

class QCalendarWidget;
class QLabel;
class QPushButton;

// Picks a range of days on one month calendar: the first tap sets the first
// day, the second the last (a day before the first starts over). "Simpan"
// answers the range; "Batal" and a tap outside answer nothing.
class DateRangeDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    using Range = std::pair<QDate, QDate>;

    // `title` heads the card; the till's own lists keep the default.
    DateRangeDialog(QWidget *context, QDate first, QDate last, Range current,
        const QString &title = QStringLiteral("Pilih Rentang Tanggal"));

    void pick(QDate day);
    Range range() const { return { m_from, m_to.value_or(m_from) }; }
    std::optional<Range> answer() const { return m_answer; }
    QCalendarWidget *calendar() const { return m_calendar; }

    static std::optional<Range> ask(QWidget *context, QDate first, QDate last, Range current,
        const QString &title = QStringLiteral("Pilih Rentang Tanggal"));

private:
    void refresh();

    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_save = nullptr;
    QDate m_from;
    std::optional<QDate> m_to;
    std::optional<Range> m_answer;
};
