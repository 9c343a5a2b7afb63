/*
 * Runs a table of file writers, each under two umasks, and requires mode 0600 on the paths they
 * report. A writer gets a fresh temporary folder, does one real save and returns the paths; an
 * empty list means its setup failed and fails the test. Whatever must stay open while the modes
 * are read is handed back through `keep`. The changed umask covers the writer alone and is
 * restored before the checks.
 */
#include "config/preferences.h"
#include "config/single_till_lock.h"
#include "config/system_secret_store.h"
#include "services/refused_rows_file.h"
#include "services/reports/report_export_file.h"
#include "services/settings/outlet_info_fields.h"
#include "store/database/local_database.h"
#include "support/cloud_fixture.h"
#include "support/png_bytes.h"
#include "support/test_registry.h"
#include "utils/fresh_file.h"
#include "utils/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

// Every file the till writes in its folders is readable by its own user
// alone, whatever umask the till was started with: 022 (the usual) gives
// new files 0644, and 0 gives 0666.
namespace {

using KeepAlive = std::shared_ptr<void>;
// Writes in `folder` and answers the paths written; whatever must stay open
// while they are looked at (a connection, a lock) goes into `keep`.
using FileWriter = std::function<QStringList(const QString &folder, KeepAlive &keep)>;

// Sets the umask and puts the old one back on leaving the scope, also on an early return. The mask
// belongs to the whole process, so a leaked one would change the files of later tests. Copying is
// forbidden because each copy would restore it again.
struct UmaskScope
{
    // umask() returns the mask it replaces, which is the only thing needed to undo the change.
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) { }
    ~UmaskScope() { ::umask(previous); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;
    mode_t previous;
};

// Each turn stores a different value (OUT-0, OUT-1, OUT-2 for three saves), so each sync has
// something to write. From the second turn on, the save goes over a file that is already there.
QStringList savedPreferences(const QString &folder, int saves)
{
    const QString path = folder + QStringLiteral("/preferences.ini");
    Preferences prefs(path);
    for (int i = 0; i < saves; ++i) {
        prefs.setString(QStringLiteral("selectedOutletId"), QStringLiteral("OUT-%1").arg(i));
        prefs.sync();
    }
    return { path };
}

// The test's data rows carry just an index into this list, so both test functions must see the
// same order; the static is built once, on first use. A new kind of file is covered by adding an
// entry that returns its paths, or an empty list when setup fails.
const QList<QPair<const char *, FileWriter>> &ownerOnlyWriters()
{
    static const QList<QPair<const char *, FileWriter>> writers = {
        { "preferences, first save", [](const QString &folder, KeepAlive &) { return savedPreferences(folder, 1); } },
        { "preferences, saved again over the file",
            [](const QString &folder, KeepAlive &) { return savedPreferences(folder, 3); } },
        { "preferences, saved when closed",
            [](const QString &folder, KeepAlive &) {
                const QString path = folder + QStringLiteral("/preferences.ini");
                // The temporary object is destroyed at the end of this statement, so the save
                // comes from closing and not from a sync.
                Preferences(path).setBool(QStringLiteral("allow_portrait"), false);
                return QStringList { path };
            } },
        { "preferences an older release left open to others",
            [](const QString &folder, KeepAlive &) {
                const QString path = folder + QStringLiteral("/preferences.ini");
                QFile old(path);
                if (!old.open(QIODevice::WriteOnly) || old.write("[General]\nfontScale=1.2\n") < 0)
                    return QStringList();
                old.close();
                // Set explicitly because the umask does not apply here: group and others can read
                // the file under both masks before the preferences open it.
                QFile::setPermissions(path, OwnerOnlyFile::kMode | QFile::ReadGroup | QFile::ReadOther);
                Preferences prefs(path);
                // No value is set beforehand, so opening and syncing must narrow the mode even
                // with nothing new to save.
                prefs.sync();
                return QStringList { path };
            } },
        { "database with its -wal and -shm",
            [](const QString &folder, KeepAlive &keep) {
                const QString path = folder + QStringLiteral("/qiv_pos.db");
                auto database = std::make_shared<LocalDatabase>(path);
                if (!database->database())
                    return QStringList();
                // SQLite removes the -wal and -shm files when the last connection closes, so the
                // database must stay open until their modes are read.
                keep = database;
                return QStringList { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") };
            } },
        { "token file without a keychain",
            [](const QString &folder, KeepAlive &) {
                SystemSecretStore store(QStringLiteral("qivpos-mode-test"), folder);
                // Where a system keychain takes the secret, no fallback file appears. The path is
                // returned all the same, and the test skips when it finds nothing there.
                QCoro::waitFor(store.write(QStringLiteral("api_token"), QStringLiteral("t0ken")));
                return QStringList { store.fallbackPath(QStringLiteral("api_token")) };
            } },
        { "rows the cloud refused",
            [](const QString &folder, KeepAlive &) {
                const Result<QString> written = RefusedRowsFile::write(
                    { { QStringLiteral("products"), QStringLiteral("p1"), QStringLiteral("422"), {} } }, folder,
                    QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
                return written ? QStringList { *written } : QStringList();
            } },
        { "preferences, first start before its folder exists",
            [](const QString &folder, KeepAlive &) {
                // Neither config nor config/qiv exists yet, so the preferences must create them;
                // otherwise the file is missing and the check fails.
                const QString path = folder + QStringLiteral("/config/qiv/preferences.ini");
                Preferences(path).setString(QStringLiteral("selectedOutletId"), QStringLiteral("OUT-1"));
                return QStringList { path };
            } },
        { "exported report",
            [](const QString &folder, KeepAlive &) {
                const QString path = folder + QStringLiteral("/Penjualan_1772355600000.csv");
                // The T after \xBF ends the hex escape. A header starting with a digit or with A
                // to F would be read as part of it.
                return ReportExportFile::write(path, "\xEF\xBB\xBFTanggal;Total\n") ? QStringList { path }
                                                                                    : QStringList();
            } },
        { "image downloaded from the cloud",
            [](const QString &, KeepAlive &keep) {
                auto fixture = std::make_shared<CloudFixture>();
                if (!fixture->isReady())
                    return QStringList();
                fixture->cloud().setAnswer("GET", "/img/*", StandInCloud::Answer { 200, pngBytes(), {}, 0, false });
                const QString address = fixture->cloud().url(QStringLiteral("/img/owner-only-check.png"));
                // The image cache is shared with other runs: a copy left there is
                // taken as it is, so the row makes the writer write it anew.
                std::optional<QString> cached = QCoro::waitFor(fixture->api().downloadAndCacheImage(address, "mode"));
                // Getting the address itself back means that no local copy was made, so there is
                // no file to check.
                if (!cached || *cached == address)
                    return QStringList();
                QFile::remove(*cached);
                cached = QCoro::waitFor(fixture->api().downloadAndCacheImage(address, "mode"));
                if (!cached || *cached == address)
                    return QStringList();
                const QString path = *cached;
                // A shared_ptr runs its deleter even for a null pointer. Letting go of `keep` thus
                // removes the cached image, and the captured fixture lives until then.
                keep = std::shared_ptr<void>(nullptr, [fixture, path](void *) { QFile::remove(path); });
                return QStringList { path };
            } },
        { "outlet logo copied from a picked file",
            [](const QString &folder, KeepAlive &) {
                const QString picked = folder + QStringLiteral("/picked/logo.png");
                QDir().mkpath(folder + QStringLiteral("/picked"));
                QFile source(picked);
                if (!source.open(QIODevice::WriteOnly) || source.write("png") < 0)
                    return QStringList();
                source.close();
                // The picked file is readable by group and others, so a copy that took over its
                // source's permissions, as QFile::copy does, would fail the check.
                QFile::setPermissions(picked, OwnerOnlyFile::kMode | QFile::ReadGroup | QFile::ReadOther);
                const Result<QString> copied
                    = OutletInfoFields::copyLogo(picked, folder + QStringLiteral("/documents"), 1772355600000);
                return copied ? QStringList { *copied } : QStringList();
            } },
        { "product photo",
            [](const QString &folder, KeepAlive &) {
                const QString path = folder + QStringLiteral("/product_1.jpg");
                return FreshFile::write(path, "jpeg") ? QStringList { path } : QStringList();
            } },
        { "data folder lock",
            [](const QString &folder, KeepAlive &keep) {
                auto lock = std::make_shared<SingleTillLock>(folder);
                if (!lock->tryAcquire())
                    return QStringList();
                // The lock stays held while its file is checked, as it would be in a running till.
                keep = lock;
                return QStringList { folder + QStringLiteral("/qivpos.lock") };
            } },
        // A till killed while taking the lock leaves it empty (and under the
        // umask's mode); the next start takes it over.
        { "data folder lock taken again after an empty one",
            [](const QString &folder, KeepAlive &keep) {
                const QString path = folder + QStringLiteral("/qivpos.lock");
                QFile left(path);
                if (!left.open(QIODevice::WriteOnly))
                    return QStringList();
                left.close();
                // The left-over file is readable by group and others whatever the umask, so taking
                // the lock has to leave it narrower than it was.
                QFile::setPermissions(path, OwnerOnlyFile::kMode | QFile::ReadGroup | QFile::ReadOther);
                auto lock = std::make_shared<SingleTillLock>(folder);
                // A size above zero shows that the new owner was written into the file and that it
                // is not just the empty one still lying there.
                if (!lock->tryAcquire() || QFileInfo(path).size() == 0)
                    return QStringList();
                keep = lock;
                return QStringList { path };
            } },
    };
    return writers;
}

} // namespace

class TestOwnerOnlyFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Combines each writer with both masks. The mask is printed as three octal digits, so the row
    // names end in "umask 022" and "umask 000".
    void everyFileTheTillWritesIsOwnerOnly_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("mask");
        for (const int mask : { 022, 0 }) {
            for (qsizetype i = 0; i < ownerOnlyWriters().size(); ++i)
                QTest::addRow("%s, umask %03o", ownerOnlyWriters().at(i).first, mask) << int(i) << mask;
        }
    }
    void everyFileTheTillWritesIsOwnerOnly()
    {
        QFETCH(int, writer);
        QFETCH(int, mask);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Declared after the folder and so destroyed before it: connections and locks are closed
        // while their files still exist.
        KeepAlive keep;
        QStringList written;
        {
            // The inner block ends the scope before the checks, so a failing check cannot leave
            // the changed mask behind.
            const UmaskScope scope(static_cast<mode_t>(mask));
            written = ownerOnlyWriters().at(writer).second(dir.path(), keep);
        }
        QVERIFY(!written.isEmpty());
        for (const QString &path : written) {
            // Only the token file may be absent. Any other missing path goes on to lstat and fails
            // there with its name.
            if (path.endsWith(QLatin1String("api_token")) && !QFile::exists(path))
                QSKIP("a system keychain answered on this machine");
            // The word struct is needed because a function called stat exists too and would hide
            // the type.
            struct stat info
            {
            };
            // lstat looks at the path itself, so a symbolic link is judged by its own mode and not
            // by that of its target.
            QVERIFY2(::lstat(QFile::encodeName(path).constData(), &info) == 0, qPrintable(path));
            // The mask 0777 drops the file type bits. Comparing octal text makes a failure
            // readable, for example "644" against "600".
            QCOMPARE(QString::number(info.st_mode & 0777, 8), QStringLiteral("600"));
        }
    }
};

QIV_TEST_CLASS(TestOwnerOnlyFiles)
#include "tst_owner_only_files.moc"
