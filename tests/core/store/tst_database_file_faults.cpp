#include "config/app_paths.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/damaged_database.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthers
    = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

QFile::Permissions ownerAndOthers(const QString &path)
{
    // The "user" bits repeat the owner's for the owner; only these matter.
    return QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | kOthers);
}

QString fileScalar(sql::Database &db, const QByteArray &sqlText)
{
    sql::Statement statement = db.prepare(sqlText);
    return statement.step() == sql::Step::Row ? statement.text(0) : QString();
}

} // namespace

// The database file as the operator and the system see it: honest texts
// when it cannot be used, a damaged file reported at open, and modes that
// keep staff PINs, customers and sales away from other users.
class TestDatabaseFileFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void failureTextsNameTheCause_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("corrupt") << SQLITE_CORRUPT << "File database rusak atau bukan database: ";
        QTest::newRow("not a database") << SQLITE_NOTADB << "File database rusak atau bukan database: ";
        QTest::newRow("read-only") << SQLITE_READONLY
                                   << "File database hanya bisa dibaca atau tidak ada izin menulis: ";
        QTest::newRow("read-only, moved")
            << SQLITE_READONLY_DBMOVED << "File database hanya bisa dibaca atau tidak ada izin menulis: ";
        QTest::newRow("no permission") << SQLITE_PERM
                                       << "File database hanya bisa dibaca atau tidak ada izin menulis: ";
        QTest::newRow("busy") << SQLITE_BUSY << "File database sedang dikunci oleh program lain: ";
        QTest::newRow("locked") << SQLITE_LOCKED << "File database sedang dikunci oleh program lain: ";
        QTest::newRow("disk") << SQLITE_IOERR_SHORT_READ << "Kesalahan disk saat membaca atau menulis database: ";
        QTest::newRow("disk full") << SQLITE_FULL << "Kesalahan disk saat membaca atau menulis database: ";
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << "File database tidak dapat dibuka: ";
        QTest::newRow("other") << SQLITE_ERROR << "Gagal membuka database: ";
    }
    void failureTextsNameTheCause()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(sql::Database::failureText(code, QStringLiteral("sebab")), text + QStringLiteral("sebab"));
    }

    // A file another program holds locked is reported as locked, not as
    // damaged: the operator must not be led to delete a good file.
    void lockedFileIsNotCalledCorrupt()
    {
        const QString path = m_dir.filePath(QStringLiteral("locked.db"));
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder,
                     "PRAGMA journal_mode=DELETE; CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);",
                     nullptr, nullptr, nullptr),
            SQLITE_OK);
        sql::Database db;
        const Result<void> opened = db.open(path);
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QVERIFY(!opened);
        QVERIFY2(opened.errorMessage().startsWith(QLatin1String("File database sedang dikunci oleh program lain: ")),
            qPrintable(opened.errorMessage()));

        const QString underAFile = m_dir.filePath(QStringLiteral("locked.db/qiv_pos.db"));
        const Result<void> impossible = db.open(underAFile);
        QVERIFY(!impossible);
        QVERIFY2(impossible.errorMessage().startsWith(QLatin1String("File database tidak dapat dibuka: ")),
            qPrintable(impossible.errorMessage()));
    }

    // Overwritten pages are found when the file opens; the till still gets
    // its connection and reads what it can.
    void damagedFileOpensAndIsReported()
    {
        const QString path = m_dir.filePath(QStringLiteral("damaged.db"));
        QVERIFY(DamagedDatabase::write(path));
        LogCapture log;
        LocalDatabase local(path);
        sql::Database *db = local.database();
        QVERIFY2(db, qPrintable(local.lastError()));
        QVERIFY(local.integrityProblem().has_value());
        QVERIFY(!local.integrityProblem()->isEmpty());
        QCOMPARE(log.count("[DB] Integrity check failed, the file opens as it is:"), 1);
        QCOMPARE(fileScalar(*db, "SELECT count(*) FROM outlet_settings"), QStringLiteral("1"));

        LocalDatabase clean(m_dir.filePath(QStringLiteral("clean.db")));
        QVERIFY(clean.database());
        QVERIFY(!clean.integrityProblem().has_value());
    }

    void databaseFilesAreOwnerOnly()
    {
        const QString path = m_dir.filePath(QStringLiteral("modes.db"));
        {
            LocalDatabase local(path);
            QVERIFY(local.database());
            QVERIFY(local.database()->execScript("CREATE TABLE x (y); INSERT INTO x VALUES (1);"));
            for (const char *suffix : { "", "-wal", "-shm" }) {
                QVERIFY2(QFileInfo::exists(path + suffix), suffix);
                QCOMPARE(ownerAndOthers(path + suffix), kOwnerOnlyFile);
            }
        }
        // A file an older release left readable by everyone is closed up.
        QVERIFY(QFile::setPermissions(path, kOwnerOnlyFile | QFile::ReadGroup | QFile::ReadOther));
        LocalDatabase again(path);
        QVERIFY(again.database());
        QCOMPARE(ownerAndOthers(path), kOwnerOnlyFile);
        QCOMPARE(ownerAndOthers(path + "-wal"), kOwnerOnlyFile);
    }

    void dataAndConfigFoldersAreOwnerOnly()
    {
        const QString data = AppPaths::dataDir();
        QVERIFY(QFile::setPermissions(data, kOwnerOnlyFolder | QFile::ReadOther | QFile::ExeOther));
        QCOMPARE(ownerAndOthers(AppPaths::dataDir()), kOwnerOnlyFolder);
        const QString config = QFileInfo(AppPaths::preferencesFile()).absolutePath();
        QCOMPARE(ownerAndOthers(config), kOwnerOnlyFolder);
    }
};

QIV_TEST_CLASS(TestDatabaseFileFaults)
#include "tst_database_file_faults.moc"
