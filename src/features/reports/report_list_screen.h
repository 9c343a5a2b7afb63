#pragma once

#include "features/reports/report_export.h"
#include "features/reports/report_load_state.h"
#include "services/reports/report_config.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ReportExportButton;
class ReportInlineTitle;
class ReportListScreen;
class ReportListScreenState;
class ReportQuickFilter;

// Any plain-table report: its title with the quick filter and the export,
// the summary band, a donut or bar chart when the config asks for one, and
// the rows in pages. It loads when first shown and again on every range
// change, refresh (F5 or a pull past the top) and retry.
class ReportListScreen : public QWidget
{
    Q_OBJECT

public:
    // From this width the title, filter and export share one row.
    static constexpr int kOneRowFrom = 560;
    static constexpr int kTableHeight = 560;

    // All optional.
    struct Collaborators
    {
        // Empty: the platform's save dialog.
        ReportExport::SaveDialog saveDialog;
        // Empty: the till's range picker.
        ReportLoadState::PickDateRange pickDateRange;
        // Set when the report is a page of its own: its title gets a back arrow that calls it.
        std::function<void()> closePage;
    };

    explicit ReportListScreen(const ReportConfig &config, Collaborators collaborators = {}, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void placeHeader(bool oneRow);
    void refresh();
    QWidget *buildContent(QWidget *parent);

    Collaborators m_with;
    ReportListScreenState *m_state = nullptr;
    bool m_started = false;
    int m_oneRow = -1;

    ReportInlineTitle *m_title = nullptr;
    ReportQuickFilter *m_filter = nullptr;
    ReportExportButton *m_export = nullptr;
    QWidget *m_oneRowHeader = nullptr;
    QHBoxLayout *m_oneRowLayout = nullptr;
    QWidget *m_stackedHeader = nullptr;
    QVBoxLayout *m_stackedTitle = nullptr;
    QHBoxLayout *m_stackedControls = nullptr;
    QLabel *m_summary = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QScrollArea *m_content = nullptr;
    // The scroll area's widget, which holds the shown result.
    QVBoxLayout *m_holder = nullptr;
    QWidget *m_shown = nullptr;
};
