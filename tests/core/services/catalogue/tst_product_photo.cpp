/*
 * Checks how a chosen photo is copied into the till's folder under a name made from a given time.
 * Each run starts with an empty docs folder and a fresh PNG source, calls ProductPhoto::storeCopy
 * and then inspects the folder. One test expects a complete picture and no stray files; the other
 * puts a link at the target name first and expects a refusal that leaves both the link and the
 * file behind it as they were.
 */
#include "services/catalogue/product_photo.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace tst_product_photo {

// A file that cannot be opened also gives empty bytes, so compare the result with non-empty
// content, as with "kept" below.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tst_product_photo

using namespace tst_product_photo;

// The till's copy of a chosen photo is a new file: it appears whole under
// its name, and a link planted at that name is never written through.
class TestProductPhoto : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source;
    QString m_docs;
    static constexpr qint64 kNow = 1718123456789;

    // The time is fixed, so the name is known beforehand (prod_1718123456789.jpg) and a link can
    // be placed there before the copy is made.
    QString target() const { return QDir(m_docs).filePath(QStringLiteral("prod_%1.jpg").arg(kNow)); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_docs = m_dir.filePath(QStringLiteral("docs"));
        // The temporary folder lives as long as the test object, so docs must be emptied here or
        // the previous run's photo or link would still hold the target name.
        QDir(m_docs).removeRecursively();
        QVERIFY(QDir().mkpath(m_docs));
        m_source = m_dir.filePath(QStringLiteral("chosen.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(m_source, "PNG"));
    }

    void copyIsAWholeNewJpeg()
    {
        const std::optional<QString> stored = ProductPhoto::storeCopy(m_source, m_docs, kNow);
        QCOMPARE(stored, std::optional<QString>(target()));
        QVERIFY(!QFileInfo(*stored).isSymLink());
        QCOMPARE(QImage(*stored, "JPEG").size(), QSize(40, 30));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(m_docs).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { QFileInfo(target()).fileName() });
    }

    void plantedLinkIsNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("victimExists");
        QTest::newRow("link to a file of the till") << true;
        QTest::newRow("link to a file not yet there") << false;
    }
    void plantedLinkIsNotWrittenThrough()
    {
        QFETCH(bool, victimExists);
        const QString victim = m_dir.filePath(QStringLiteral("victim.conf"));
        // The victim lies outside docs, so init() does not clear it; without this the second row
        // would find the file left by the first.
        QFile::remove(victim);
        if (victimExists) {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        QVERIFY(QFile::link(victim, target()));

        QCOMPARE(ProductPhoto::storeCopy(m_source, m_docs, kNow), std::nullopt);
        // When the victim did not exist, it must still not exist: writing through a dangling link
        // would have created it.
        QCOMPARE(QFileInfo::exists(victim), victimExists);
        if (victimExists)
            QCOMPARE(contentOf(victim), QByteArray("kept"));
        QVERIFY(QFileInfo(target()).isSymLink());
        QCOMPARE(QFileInfo(target()).symLinkTarget(), victim);
        // The link alone: no temporary file is left.
        QCOMPARE(QDir(m_docs).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    }
};

QIV_TEST_CLASS(TestProductPhoto)
#include "tst_product_photo.moc"
