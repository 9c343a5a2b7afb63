#pragma once

#include "services/reports/device_sales_report.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// This till's own sales, a day ("Harian") or a month ("Bulanan") at a time,
// read from its database only. Every settled visit of a tab reloads it.
// Each tab has its own loading flag and load number: a load that a newer one
// of its tab replaced is dropped, and a daily load ending never hides the
// monthly tab's spinner. A failed monthly load is remembered, so the tab
// shows an error panel with a retry instead of starting the next load at
// every redraw.
class ReportScreen : public QWidget
{
    Q_OBJECT

public:
    using DailyLoad = std::function<QCoro::Task<Result<DeviceSalesReport::Daily>>(QDate day)>;
    using MonthlyLoad = std::function<QCoro::Task<Result<DeviceSalesReport::Monthly>>(QDate month, QDate today)>;
    // A day between `first` and `last`, or nothing when the cashier cancels.
    using DatePick = std::function<std::optional<QDate>(QWidget *context, QDate first, QDate last, QDate initial)>;

    struct Collaborators
    {
        DailyLoad loadDay;
        MonthlyLoad loadMonth;
        // The calendar dialog when empty.
        DatePick pickDate;
    };

    static constexpr int kDailyTab = 0;
    static constexpr int kMonthlyTab = 1;

    explicit ReportScreen(Collaborators with, QWidget *parent = nullptr);

public Q_SLOTS:
    void loadDailyReport();
    void loadMonthlyReport();
    void previousDay();
    void nextDay();
    void refreshDay();
    void pickDate();
    void previousMonth();
    void nextMonth();
    void refreshMonth();

private:
    static QCoro::Task<void> runDaily(
        QPointer<ReportScreen> self, QCoro::Task<Result<DeviceSalesReport::Daily>> load, int number);
    static QCoro::Task<void> runMonthly(
        QPointer<ReportScreen> self, QCoro::Task<Result<DeviceSalesReport::Monthly>> load, int number);

    void build();
    void onTabChanged(int index);
    void refreshContent();
    void rebuildDaily();
    void rebuildMonthly();
    QWidget *dailyContent();
    QWidget *monthlyContent();
    QWidget *stepperRow(const QString &prefix, const QString &label, bool canStepForward);
    QWidget *cashCard(const DeviceSalesReport::Daily &day);
    QWidget *chartCard(const QString &name, const QString &title, QWidget *chart);
    QWidget *monthlyErrorPanel();

    Collaborators m_with;
    QDate m_day;
    QDate m_month;
    std::optional<DeviceSalesReport::Daily> m_daily;
    std::optional<DeviceSalesReport::Monthly> m_monthly;
    bool m_dailyLoading = false;
    bool m_monthlyLoading = false;
    int m_dailyLoadNumber = 0;
    int m_monthlyLoadNumber = 0;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_content = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_dailyPage = nullptr;
    QScrollArea *m_dailyScroll = nullptr;
    QStackedWidget *m_monthlyPage = nullptr;
    QScrollArea *m_monthlyScroll = nullptr;
    QWidget *m_monthlyError = nullptr;
};
