#pragma once

#include "features/reports/commission_report_screen.h"
#include "features/reports/report_screen.h"
#include "services/reports/report_config.h"
#include "services/reports/reports_menu.h"

#include <QWidget>

#include <functional>

class QScrollArea;
class QStackedWidget;
class ReportConfigs;

// The main shell's reports page: sixteen reports in two groups, the second
// ("Lainnya") collapsed at first. Wider than 700 pixels it is a 260-pixel
// menu beside the chosen report (the sales summary at first), which stays
// until another is chosen; at 700 and below the menu fills the page and a
// report opens as a page of its own. Every entry is offered to whoever
// reaches the page.
class ReportsMenuScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // The plain-table reports the page offers.
        const ReportConfigs *configs = nullptr;
        // The sales summary's and a plain-table report's screens, built by the
        // application; `closePage` is set when the report is a page of its
        // own (its title's back arrow), empty beside the menu.
        std::function<QWidget *(std::function<void()> closePage)> buildSummary;
        std::function<QWidget *(const ReportConfig &config, std::function<void()> closePage)> buildList;
        // The device's own sales report.
        ReportScreen::Collaborators device;
        // The cloud's commission report; its back action is set here.
        CommissionReportScreen::Collaborators commission;
        // The narrow layout: a report as a page of its own, and back from it.
        std::function<void(QWidget *page)> pushPage;
        std::function<void()> popPage;
    };

    explicit ReportsMenuScreen(Collaborators collaborators, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    using OnTap = std::function<void(const QString &key, const ReportsMenu::Entry &entry)>;

    void applyLayout();
    void rebuildMenus();
    QWidget *buildMenuList(const OnTap &onTap, const QString &selectedKey);
    QWidget *buildTile(const QString &key, const ReportsMenu::Entry &entry, bool selected, const OnTap &onTap);
    QWidget *buildScreen(const ReportsMenu::Entry &entry, std::function<void()> closePage);
    QWidget *missingReport(const ReportsMenu::Entry &entry, const QStringList &missing);
    void select(const QString &key);
    void openPage(const ReportsMenu::Entry &entry);

    Collaborators m_with;
    QString m_selectedKey = ReportsMenu::kFirstKey;
    bool m_moreExpanded = false;
    int m_wide = -1;
    QStackedWidget *m_layouts = nullptr;
    QWidget *m_wideMenuHolder = nullptr;
    QWidget *m_narrowMenuHolder = nullptr;
    QStackedWidget *m_pane = nullptr;
    QWidget *m_paneScreen = nullptr;
    QString m_paneKey;
};
