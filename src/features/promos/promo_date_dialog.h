#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QDate>

#include <optional>

class QCalendarWidget;

// One day of a fixed range on a calendar; nothing when dismissed.
class PromoDateDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    PromoDateDialog(QWidget *context, const QDate &initial, const QDate &first, const QDate &last);

    static std::optional<QDate> ask(QWidget *context, const QDate &initial, const QDate &first, const QDate &last);

private:
    QCalendarWidget *m_calendar = nullptr;
};
