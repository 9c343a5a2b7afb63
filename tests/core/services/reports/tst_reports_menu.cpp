/*
 * Checks the fixed contents of the reports menu and the lookup from a text key to an entry. The
 * first test walks both groups and collects the config of each list entry to show that none
 * repeats. The second is driven by rows: each gives a key and the title it must find, with an
 * empty title for a key that names nothing.
 */
#include "services/reports/reports_menu.h"
#include "support/test_registry.h"

#include <QTest>

class TestReportsMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyReportOnceInItsGroup()
    {
        const auto main = ReportsMenu::mainEntries();
        const auto more = ReportsMenu::moreEntries();
        QCOMPARE(main.size(), 7);
        QCOMPARE(more.size(), 9);
        QList<ReportsMenu::ConfigOf> configs;
        int lists = 0;
        for (const auto &entry : main + more) {
            if (entry.opens == ReportsMenu::Opens::List) {
                ++lists;
                QVERIFY(entry.config);
                QVERIFY(!configs.contains(entry.config));
                configs.append(entry.config);
            }
        }
        // Seven plus nine entries make sixteen, so three open something other than a list, the
        // closing device entry among them.
        QCOMPARE(lists, 13);
        QCOMPARE(configs.size(), 13);
        QCOMPARE(main.first().title, QStringLiteral("Ringkasan Penjualan"));
        QCOMPARE(more.last().opens, ReportsMenu::Opens::Device);
        QCOMPARE(ReportsMenu::moreSubtitle(), QStringLiteral("9 laporan"));
    }

    void keysNameEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("first") << ReportsMenu::kFirstKey << "Ringkasan Penjualan";
        QTest::newRow("commission") << ReportsMenu::keyFor("main", 2) << "Komisi";
        QTest::newRow("device") << ReportsMenu::keyFor("lainnya", 8) << "Lap. Penjualan (Device Ini)";
        // The word before the hash is neither group's, yet index 1 is looked up in main instead of
        // being refused.
        QTest::newRow("other word is main") << "x#1"
                                            << "10 Laporan Teratas";
        // The second group's nine entries have indexes 0 to 8, so 9 is the first one out of range.
        QTest::newRow("past the end") << "lainnya#9"
                                      << "";
        QTest::newRow("no number") << "main#"
                                   << "";
        QTest::newRow("no hash") << "main"
                                 << "";
    }
    void keysNameEntries()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        const auto entry = ReportsMenu::entryFor(key);
        QCOMPARE(entry ? entry->title : QString(), title);
        // The limit is exclusive: a width of 700 is still narrow and 701 is wide.
        QVERIFY(!ReportsMenu::isWide(700));
        QVERIFY(ReportsMenu::isWide(701));
    }
};

QIV_TEST_CLASS(TestReportsMenu)
#include "tst_reports_menu.moc"
