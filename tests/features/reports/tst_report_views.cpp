/*
 * Checks three report widgets on their own, without a store or a screen: the bar chart card, the
 * error panel and the inline title. Each test constructs a widget with chosen arguments and then
 * reads its children by object name, or the chart's series and axes for the bar card. Some
 * geometry exists only after the widget was shown and laid out, so those checks retry until it
 * settles.
 */
#include "features/reports/report_bar_chart_card.h"
#include "features/reports/report_error_state.h"
#include "features/reports/report_inline_title.h"
#include "support/screen_probe.h"
#include "support/test_registry.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QLabel>
#include <QTest>
#include <QValueAxis>

namespace {

// Makes consecutive days from 1 March with rising values: 1000, 2000 and so on up to count * 1000.
// The last bar is thus the highest, which the axis check relies on. A value of 0 makes a series of
// zeros.
QList<ReportChartEntry> viewsDays(int count, double value = 1000)
{
    QList<ReportChartEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({ QDate(2026, 3, 1).addDays(i).toString("dd/MM"), value * (i + 1) });
    return entries;
}

} // namespace

class TestReportViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Thirty days get a label on every third bar and ten days one on each, so both cases end up
    // with ten labels. The bars are 4 and 14 pixels wide.
    void barsSizeAndLabels_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<QList<int>>("labelled");
        QTest::newRow("30 days") << 30 << 4 << QList<int> { 0, 3, 6, 9, 12, 15, 18, 21, 24, 27 };
        QTest::newRow("10 days") << 10 << 14 << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    }
    void barsSizeAndLabels()
    {
        QFETCH(int, days);
        QFETCH(int, barWidth);
        QFETCH(QList<int>, labelled);
        ReportBarChartCard card(QStringLiteral("Tren"), viewsDays(days));
        card.resize(900, 260);
        card.show();
        auto *view = ScreenProbe::find<QChartView>(&card, "reportBarChart");
        QVERIFY(view);
        QCOMPARE(view->height(), 180);
        auto *series = qobject_cast<QBarSeries *>(view->chart()->series().value(0));
        QCOMPARE(series->barSets().value(0)->count(), days);
        auto *axis = qobject_cast<QCategoryAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
        // Turns the axis labels back into bar positions through their end values, so the test
        // compares which bars are labelled instead of the date texts.
        QList<int> at;
        for (const QString &label : axis->categoriesLabels())
            at << int(axis->endValue(label));
        QCOMPARE(at, labelled);
        // The plot area has no width until the chart is laid out, and the slot width below is
        // derived from it.
        QTRY_VERIFY(view->chart()->plotArea().width() > 0);
        // A bar series gives its bar width as a share of the slot of one category, so pixels are
        // share times slot. With a plot 840 wide and 30 days the slot is 28, and a bar of 4 pixels
        // is a share of about 0.143.
        const qreal slot = view->chart()->plotArea().width() / days;
        QVERIFY2(
            qAbs(series->barWidth() * slot - barWidth) < 0.5, qPrintable(QString::number(series->barWidth() * slot)));
        auto *up = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).value(0));
        // The axis leaves a fifth of headroom over the highest bar: 30 days peak at 30,000 and the
        // axis ends at 36,000.
        QCOMPARE(up->max(), days * 1000 * 1.2);
        QCOMPARE(up->tickCount(), 5);
    }

    // Zeros and no entries are different cases. Zeros still draw a chart, with the axis running
    // from 0 to 1 so that its range does not collapse; an empty list gets a text in place of the
    // chart.
    void barsOfNothing()
    {
        ReportBarChartCard zeros(QStringLiteral("Tren"), viewsDays(3, 0));
        auto *up = qobject_cast<QValueAxis *>(
            ScreenProbe::find<QChartView>(&zeros, "reportBarChart")->chart()->axes(Qt::Vertical).value(0));
        QCOMPARE(up->min(), 0.0);
        QCOMPARE(up->max(), 1.0);

        ReportBarChartCard empty(QStringLiteral("Tren"), {});
        QVERIFY(!ScreenProbe::find(&empty, "reportBarChart"));
        QCOMPARE(ScreenProbe::find<QLabel>(&empty, "reportChartEmpty")->text(), QStringLiteral("Belum ada data"));
    }

    // Built later, the card holds the chart's room at once, so nothing under it moves when the chart comes.
    void barsBuiltLater()
    {
        // Two cards with the same data, one built at once and one later, so that the first serves
        // as the measure for the second.
        ReportBarChartCard now(QStringLiteral("Tren"), viewsDays(30));
        ReportBarChartCard later(QStringLiteral("Tren"), viewsDays(30), nullptr, ReportBarChartCard::Build::Later);
        QVERIFY(!ScreenProbe::find(&later, "reportBarChart"));
        QCOMPARE(later.sizeHint().height(), now.sizeHint().height());
        later.resize(900, later.sizeHint().height());
        later.show();
        // Needs the event loop to run: the chart is not there right after construction, as checked
        // above.
        QTRY_VERIFY(ScreenProbe::find<QChartView>(&later, "reportBarChart"));
        auto *view = ScreenProbe::find<QChartView>(&later, "reportBarChart");
        QTRY_COMPARE(view->height(), ReportBarChartCard::kChartHeight);
        QCOMPARE(later.sizeHint().height(), now.sizeHint().height());
        QCOMPARE(qobject_cast<QBarSeries *>(view->chart()->series().value(0))->barSets().value(0)->count(), 30);
        // The screen that builds it later fades the whole result in; a fade of its own would draw the bars twice.
        QVERIFY(!view->chart()->graphicsEffect());
        QVERIFY(ScreenProbe::find<QChartView>(&now, "reportBarChart")->chart()->graphicsEffect());

        // Without entries there is no chart to put off, so the empty text is there straight away
        // even in this mode.
        ReportBarChartCard empty(QStringLiteral("Tren"), {}, nullptr, ReportBarChartCard::Build::Later);
        QVERIFY(ScreenProbe::find(&empty, "reportChartEmpty"));
    }

    // Status 429 has its own heading and message, and the text passed in is dropped. Without a
    // status the general heading appears and the passed text is shown as it is.
    void errorPanelSaysWhatHappened()
    {
        int retried = 0;
        ReportErrorState busy(429, QStringLiteral("tidak terlihat"), [&retried] { ++retried; });
        busy.show();
        QCOMPARE(ScreenProbe::find<QLabel>(&busy, "reportErrorHeading")->text(),
            QStringLiteral("Server sedang sibuk (terlalu banyak permintaan)"));
        QCOMPARE(ScreenProbe::find<QLabel>(&busy, "reportErrorMessage")->text(),
            QString::fromUtf8("Coba lagi sebentar lagi \u2014 otomatis mencoba ulang..."));
        // The button still works in the busy state, although the message speaks of an automatic
        // retry.
        ScreenProbe::tap(&busy, "reportErrorRetry");
        QCOMPARE(retried, 1);

        ReportErrorState failed(std::nullopt, QStringLiteral("Disk penuh"), {});
        QCOMPARE(
            ScreenProbe::find<QLabel>(&failed, "reportErrorHeading")->text(), QStringLiteral("Gagal memuat laporan"));
        QCOMPARE(ScreenProbe::find<QLabel>(&failed, "reportErrorMessage")->text(), QStringLiteral("Disk penuh"));
    }

    // The close callback decides whether there is a back arrow: an empty one leaves it out. In the
    // same way an empty subtitle creates no label at all, rather than a blank one.
    void backArrowOnlyOnAPage()
    {
        ReportInlineTitle inPane(QStringLiteral("Ringkasan"), QStringLiteral("KPI"), {});
        QVERIFY(!ScreenProbe::find(&inPane, "reportBack"));
        QCOMPARE(ScreenProbe::find<QLabel>(&inPane, "reportSubtitle")->text(), QStringLiteral("KPI"));
        int closed = 0;
        ReportInlineTitle page(QStringLiteral("Ringkasan"), QString(), [&closed] { ++closed; });
        page.show();
        QVERIFY(!ScreenProbe::find(&page, "reportSubtitle"));
        ScreenProbe::tap(&page, "reportBack");
        QCOMPARE(closed, 1);
    }
};

QIV_TEST_CLASS(TestReportViews)
#include "tst_report_views.moc"
