#pragma once

#include "services/reports/report_chart_entry.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The sales summary's figures, charts and best-seller rows, read from the
// result of LocalReportService::summary without widgets.
class ReportSummaryRules
{
public:
    // The four parts of a summary result; an absent part is empty.
    struct Parts
    {
        QVariantMap kpi;
        QVariantList payments;
        QVariantList topProducts;
        QVariantList dailyChart;
    };
    struct Kpi
    {
        QString label;
        QString value;
    };
    struct BestSeller
    {
        QString name;
        // The whole quantity and "x": "3x" (2.5 gives "2x").
        QString quantity;
        QString revenue;
    };

    // Fails when a part has the wrong shape (a figure map that is no map, a
    // list that is no list of maps): the screen then shows its error panel.
    static Result<Parts> parts(const QVariantMap &result);

    // A figure read as a number whatever its kind, 0 when absent or no number;
    // the whole form cuts toward zero.
    static double kpiD(const QVariantMap &kpi, const QString &key);
    static qint64 kpiI(const QVariantMap &kpi, const QString &key);
    // "Omzet", "Transaksi", "Rata2/Tx", "Diskon", "Tunai", "Non-Tunai",
    // "Void", "Refund" in this order; money as rupiah, counts as digits.
    static QList<Kpi> kpis(const QVariantMap &kpi);

    // One bar per day in list order, labelled DD/MM ("-" for no date).
    static QList<ReportChartEntry> dailyBarData(const QVariantList &dailyChart);
    // One section per payment label, largest total first.
    static QList<ReportChartEntry> paymentsDonutData(const QVariantList &payments);
    static QList<BestSeller> bestSellers(const QVariantList &topProducts);

    // Four columns of figures above 600 px, three at 600 and below.
    static int kpiColumns(int width);
};
