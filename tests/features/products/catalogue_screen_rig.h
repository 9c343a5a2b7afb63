#pragma once

#include "features/products/catalogue_services.h"
#include "support/cloud_fixture.h"
#include "support/scratch_store.h"
#include "ui/widgets/qiv_dialog_type.h"

#include <QImage>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class SyncManagerService;

// One till for the catalogue pages' tests: a scratch database with two raw
// materials and a category, the stand-in cloud behind a real sync engine,
// a shown window to open the pages on, and the services the root would hand
// the pages, with the questions answered by the test.
class CatalogueScreenRig
{
public:
    CatalogueScreenRig();
    ~CatalogueScreenRig();

    bool isReady() const { return m_window != nullptr; }
    LocalDatabase &database() { return *m_store.db(); }
    StandInCloud &cloud() { return m_cloud->cloud(); }
    QWidget &window() { return *m_window; }
    QString documents() const { return m_store.filePath(QStringLiteral("documents")); }
    QString filePath(const QString &name) const { return m_store.filePath(name); }

    CatalogueServices services();
    void signInAs(const QString &role, bool canManageStock);
    // Answers of the delete questions, and what they asked.
    bool confirmAnswer = true;
    QStringList questions;
    int pushRequests = 0;
    // The picture the operator chooses next; empty for a cancel.
    QString chosenImage;

    void exec(const QByteArray &sql, const QVariantList &values = {});
    QStringList rows(const QByteArray &query);
    // A real picture file at `path`.
    static void writePicture(const QString &path, QSize size = QSize(40, 30));
    // The message of the notice on show ("" when none), and its kind.
    QString notice() const;
    std::optional<QivDialogType> noticeType() const;
    // Lets posted layout requests run, so a picture shows the settled page.
    static void settle();
    // Drops the notices so that the next one is the one on show.
    void clearNotices();

    static const QDateTime kNow;

private:
    ScratchStore m_store;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<SyncManagerService> m_sync;
    std::unique_ptr<QWidget> m_window;
    std::optional<User> m_user;
};
