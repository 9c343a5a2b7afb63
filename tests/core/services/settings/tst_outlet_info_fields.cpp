/*
 * Checks how the outlet form's fields are read from a settings row, how a picked logo is copied,
 * and how the form is saved. Reading is tested on hand-built rows, which show where defaults step
 * in. Copying uses real files in a temporary folder, and saving goes through a settings store over
 * a scratch database, whose row is then queried directly.
 */
#include "services/settings/outlet_info_fields.h"
#include "store/database/local_database.h"
#include "store/outlet/outlet_settings_store.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

// Builds a row with eight columns, all NULL at first, then sets the given values over them. A test
// names only the columns it cares about, and the rest behave like unset columns of a real row.
QVariantMap outletInfoRow(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap row;
    for (const QString &column : { u"namaOutlet"_s, u"alamat"_s, u"telepon"_s, u"footer"_s, u"tenantId"_s,
             u"outletId"_s, u"logoPath"_s, u"logo_url"_s })
        row.insert(column, QVariant());
    for (const auto &[column, value] : values)
        row.insert(column, value);
    return row;
}

} // namespace

class TestOutletInfoFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromRow_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QStringList>("expected"); // footer, tenant, outlet, logo ("-" for none)

        const QStringList defaults { u"Terima kasih atas kunjungan Anda!"_s, u"TNT-001"_s, u"OUT-001"_s, u"-"_s };
        QTest::newRow("no row") << false << QVariantMap() << defaults;
        QTest::newRow("NULL columns") << true << outletInfoRow({}) << defaults;
        // Only NULL brings in a default. An empty footer or outlet id is kept as it is, while the
        // tenant, still NULL here, becomes TNT-001.
        QTest::newRow("empty footer stays empty")
            << true << outletInfoRow({ { u"footer"_s, u""_s }, { u"outletId"_s, u""_s } })
            << QStringList { u""_s, u"TNT-001"_s, u""_s, u"-"_s };
        QTest::newRow("cloud logo address alone")
            << true << outletInfoRow({ { u"logo_url"_s, u"https://cdn.test/logo.png"_s } })
            << QStringList { defaults[0], defaults[1], defaults[2], u"https://cdn.test/logo.png"_s };
        // With both logo columns filled, the local path is used and the cloud address is only the
        // fallback.
        QTest::newRow("local copy wins") << true
                                         << outletInfoRow({ { u"logo_url"_s, u"https://cdn.test/logo.png"_s },
                                                { u"logoPath"_s, u"/d/l.png"_s } })
                                         << QStringList { defaults[0], defaults[1], defaults[2], u"/d/l.png"_s };
    }

    void fromRow()
    {
        QFETCH(bool, hasRow);
        QFETCH(QVariantMap, row);
        QFETCH(QStringList, expected);
        const OutletInfoFields fields = OutletInfoFields::fromRow(hasRow ? std::optional(row) : std::nullopt);
        // The logo is optional, and the dash keeps a missing logo apart from an empty path in the
        // comparison.
        QCOMPARE((QStringList { fields.footer, fields.tenantId, fields.outletId, fields.logoPath.value_or(u"-"_s) }),
            expected);
    }

    void logoCopyKeepsTheExtensionAsSpelled_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case") << "Logo Toko.PNG"
                                    << "outlet_logo_1718123456789.PNG";
        // The extension starts at the last dot, so logo.v2.webp gives webp and not v2.webp. A name
        // without a dot, as in the next row, gets no trailing dot either.
        QTest::newRow("two dots") << "logo.v2.webp"
                                  << "outlet_logo_1718123456789.webp";
        QTest::newRow("none") << "logo"
                              << "outlet_logo_1718123456789";
    }

    void logoCopyKeepsTheExtensionAsSpelled()
    {
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile source(dir.filePath(picked));
        QVERIFY(source.open(QIODevice::WriteOnly));
        // The bytes are no valid image, so the copy has to work without decoding them. The escape
        // ends after 89 because P is not a hex digit.
        source.write("\x89PNG not really");
        // Closing flushes the buffered bytes to disk; without it the copy could read an empty
        // file.
        source.close();
        // The docs folder does not exist yet in the new temporary folder, so the copy has to
        // create it. The time is passed in, which makes the file name predictable.
        const Result<QString> copy
            = OutletInfoFields::copyLogo(source.fileName(), dir.filePath(u"docs"_s), 1718123456789);
        QVERIFY2(copy.isOk(), qPrintable(copy.errorMessage()));
        QCOMPARE(QFileInfo(copy.value()).fileName(), expected);
        QFile copied(copy.value());
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("\x89PNG not really"));
    }

    void saveWritesOnlyTheFormsColumns()
    {
        ScratchStore store;
        store.open(u"outlet_info"_s);
        // Gives the row a receipt footer that saving must leave alone and an old logo path that it
        // must clear.
        SeedSql::exec(*store.db(),
            "UPDATE outlet_settings SET receiptFooter = 'dari cloud', logoPath = '/d/old.png' WHERE id = 'default'");
        OutletSettingsStore settings(*store.db());
        OutletInfoFields fields;
        // Spaces around the values are trimmed on saving, and the tenant id made only of spaces
        // ends up empty instead of getting the default.
        fields.namaOutlet = u" Kopi Pagi "_s;
        fields.footer = u"  Sampai jumpa  "_s;
        fields.tenantId = u"   "_s;
        fields.outletId = u"OUT-9"_s;
        const Result<void> saved
            = OutletInfoFields::save(settings, fields, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        QVERIFY2(saved.isOk(), qPrintable(saved.errorMessage()));
        // The logo was left unset in the form, so its column must be NULL, shown as 1. The first
        // 19 characters of the time reach to the seconds, so anything after them is not compared.
        QCOMPARE(queryRows(*store.db()->database(),
                     "SELECT namaOutlet, footer, tenantId, outletId, logoPath IS NULL, receiptFooter, "
                     "substr(updatedAt, 1, 19) FROM outlet_settings WHERE id = 'default'"),
            QStringList { u"Kopi Pagi|Sampai jumpa||OUT-9|1|dari cloud|2026-05-06T07:08:09"_s });
    }
};

QIV_TEST_CLASS(TestOutletInfoFields)
#include "tst_outlet_info_fields.moc"
