/*
 * Sets up a seeded store, a signed-in cloud and a sync engine for the catalogue pages, each built
 * on the one before. The callbacks from services() lead back into this object, so a test sets the
 * answers beforehand and afterwards reads the counters, the recorded questions, the stored rows or
 * the notice on show. Pages must therefore be gone before the rig is.
 */
#include "catalogue_screen_rig.h"

#include "store/database/local_database.h"
#include "support/database_stores.h"
#include "support/query_rows.h"
#include "support/seed_sql.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QCoreApplication>
#include <QDir>

// Fixed so that ids and times made from the clock can be predicted. It is local time, so its
// milliseconds since the epoch depend on the machine's time zone.
const QDateTime CatalogueScreenRig::kNow(QDate(2026, 3, 1), QTime(9, 30));

CatalogueScreenRig::CatalogueScreenRig()
{
    m_store.open(QStringLiteral("catalogue_screen"));
    QDir(m_store.path()).mkpath(QStringLiteral("documents"));
    m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
    m_cloud->signIn(QStringLiteral("token-1"));
    m_sync = std::make_unique<SyncManagerService>(*m_store.db(), m_cloud->stores().sync(), m_cloud->api());
    // The two rows differ on purpose: one has stock and a costPrice unlike its cost, the other has
    // zero stock and a NULL costPrice.
    exec("INSERT INTO raw_materials (id, name, unit, stock, cost, costPrice, createdAt) VALUES "
         "('gula', 'Gula', 'gr', 500, 80, 100, '2026-01-01T08:00:00.000'), "
         "('susu', 'Susu', 'ml', 0, 100, NULL, '2026-01-02T08:00:00.000')");
    exec("INSERT INTO categories (id, name, icon, createdAt) VALUES ('c1', 'Minuman', '\u2615', "
         "'2026-01-01T08:00:00.000')");
    m_window = showHostWindow();
    if (m_window)
        m_window->resize(1000, 760);
}

CatalogueScreenRig::~CatalogueScreenRig()
{
    // The window goes first because pages in it may hold callbacks with raw pointers to the sync
    // engine and the cloud's api; the store closes last, as both were built on its database.
    m_window.reset();
    m_sync.reset();
    m_cloud.reset();
    m_store.close();
}

CatalogueServices CatalogueScreenRig::services()
{
    CatalogueServices with;
    with.records = std::make_shared<OwnedCatalogueRecords>(*m_store.db());
    // Read at call time, so signInAs() also reaches pages built earlier.
    with.signedInUser = [this] { return m_user; };
    SyncManagerService *sync = m_sync.get();
    with.pushProduct = [sync](QString id) { return sync->pushProductNow(std::move(id)); };
    with.requestPush = [this] { ++pushRequests; };
    ApiSyncService *api = &m_cloud->api();
    with.upload
        = [api](OrderedJson item, QString type) { return api->uploadSingleItem(std::move(item), std::move(type)); };
    with.chooseImage = [this](QWidget *) { return chosenImage; };
    with.documentsDir = documents();
    with.confirm = [this](QWidget *, const QString &title, const QString &message) {
        questions << title + QLatin1Char('|') + message;
        return confirmAnswer;
    };
    with.now = [] { return kNow; };
    return with;
}

void CatalogueScreenRig::signInAs(const QString &role, bool canManageStock)
{
    User user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Ani");
    user.role = role;
    user.canManageStock = canManageStock;
    m_user = user;
}

void CatalogueScreenRig::exec(const QByteArray &sql, const QVariantList &values)
{
    SeedSql::exec(*m_store.db(), sql, values);
}

QStringList CatalogueScreenRig::rows(const QByteArray &query)
{
    return queryRows(*m_store.db()->database(), query);
}

void CatalogueScreenRig::writePicture(const QString &path, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // A failed QVERIFY by default returns from this helper only, and the calling test runs on.
    QVERIFY(picture.save(path, "PNG"));
}

QString CatalogueScreenRig::notice() const
{
    QivSnackBar *notices = QivSnackBar::forWindow(m_window.get());
    if (!notices || !notices->current())
        return QString();
    return notices->current()->message;
}

std::optional<QivDialogType> CatalogueScreenRig::noticeType() const
{
    QivSnackBar *notices = QivSnackBar::forWindow(m_window.get());
    if (!notices || !notices->current())
        return std::nullopt;
    return notices->current()->type;
}

void CatalogueScreenRig::settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void CatalogueScreenRig::clearNotices()
{
    delete QivSnackBar::forWindow(m_window.get());
}
