/*
 * Checks three header texts that plain functions produce: the clock, the printer chip and the
 * short user name. Each check is a pair of slots: a _data slot fills a table, and the slot of the
 * same name runs once for each row and compares the result with the expected columns. The two
 * helpers at the top build the printer maps and users that the rows feed in. Nothing is kept
 * between rows, so their order does not matter.
 */
#include "models/user.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_header_rules.h"

#include <QTest>

namespace {

PrinterStatusMap printers(std::initializer_list<PrinterStatus> statuses)
{
    PrinterStatusMap map;
    int n = 0;
    for (PrinterStatus status : statuses) {
        // Ids count up from p1, so equal statuses stay separate entries: three connected printers
        // become p1, p2 and p3 instead of one key written three times.
        const QString id = QStringLiteral("p%1").arg(++n);
        map.insert(id, PrinterStatusInfo(id, status));
    }
    return map;
}

// The result holds a user even when the name is empty, which keeps that case apart from the empty
// optional used for nobody.
std::optional<User> named(const QString &name)
{
    User user;
    user.id = QStringLiteral("u1");
    user.name = name;
    user.role = QStringLiteral("cashier");
    return user;
}

} // namespace

class TestQivHeaderRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clockIsUtcPlus7_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10:05 UTC") << QDateTime(QDate(2025, 1, 5), QTime(10, 5), Qt::UTC) << "17:05";
        QTest::newRow("past midnight in Jakarta") << QDateTime(QDate(2025, 1, 5), QTime(20, 30), Qt::UTC) << "03:30";
        // 09:00 at UTC+9 is 00:00 UTC and so 07:00 at UTC+7; the offset carried by the input must
        // not show in the text.
        QTest::newRow("device on UTC+9") << QDateTime(QDate(2025, 1, 5), QTime(9, 0), Qt::OffsetFromUTC, 9 * 3600)
                                         << "07:00";
    }
    void clockIsUtcPlus7()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, shown);
        QCOMPARE(QivHeaderRules::clockText(now), shown);
    }

    void printerChip_data()
    {
        QTest::addColumn<PrinterStatusMap>("statuses");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("no printers") << PrinterStatusMap() << false << QString() << QString();
        QTest::newRow("all connected") << printers(
            { PrinterStatus::connected, PrinterStatus::connected, PrinterStatus::connected })
                                       << true << "OK"
                                       << "3 printer terhubung";
        // A printer that is still connecting counts as down, so two connected out of three give 1
        // in both texts.
        QTest::newRow("one connecting of three")
            << printers({ PrinterStatus::connected, PrinterStatus::connecting, PrinterStatus::connected }) << true
            << "1 Putus"
            << "1 printer terputus";
        QTest::newRow("error and disconnected count alike")
            << printers({ PrinterStatus::error, PrinterStatus::disconnected }) << true << "2 Putus"
            << "2 printer terputus";
    }
    void printerChip()
    {
        QFETCH(PrinterStatusMap, statuses);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        const QivHeaderRules::PrinterChip chip = QivHeaderRules::printerChip(statuses);
        QCOMPARE(chip.visible, visible);
        QCOMPARE(chip.text, text);
        QCOMPARE(chip.tooltip, tooltip);
    }

    void shortUserName_data()
    {
        QTest::addColumn<std::optional<User>>("user");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("two words") << named("budi santoso") << "BUDI";
        QTest::newRow("nobody") << std::optional<User>() << "ADMIN";
        // An empty name stays empty; ADMIN is the answer only when there is no user at all.
        QTest::newRow("empty name") << named("") << "";
    }
    void shortUserName()
    {
        QFETCH(std::optional<User>, user);
        QFETCH(QString, shortName);
        QCOMPARE(QivHeaderRules::shortUserName(user), shortName);
    }
};

QIV_TEST_CLASS(TestQivHeaderRules)
#include "tst_qiv_header_rules.moc"
