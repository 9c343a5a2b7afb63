/*
 * Loads product pictures in the background and keeps the decoded ones in a cache bounded by
 * memory. A first request marks its key as loading and starts a file read or a download; both end
 * in decode on a worker thread and then in finish, which files the key as ready or failed and
 * emits settled. The caller gets an empty image until then and asks again after the signal. The
 * key sets and the cache are touched outside the workers, which get copies of what they need.
 */
#include "services/pos/product_image_cache.h"

#include "utils/log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// About 64 MB of decoded pictures.
constexpr int kCacheCost = 64 * 1024;

QByteArray readLimited(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > maxBytes)
        return {};
    // One byte beyond the limit is asked for, so a file that grew after the size check still comes
    // out too long and decode refuses it.
    return file.read(maxBytes + 1);
}

} // namespace

ProductImageCache::ProductImageCache(QStringList allowedFolders, QNetworkAccessManager *network, QObject *parent)
    : ProductImageCache(std::move(allowedFolders), network, Limits {}, parent)
{ }

ProductImageCache::ProductImageCache(
    QStringList allowedFolders, QNetworkAccessManager *network, Limits limits, QObject *parent)
    : QObject(parent), m_allowedFolders(std::move(allowedFolders)), m_network(network), m_limits(limits)
{
    m_images.setMaxCost(kCacheCost);
}

ProductImageCache::~ProductImageCache() = default;

// The box is part of the key, so one source shown at two sizes is loaded and cached twice.
QString ProductImageCache::keyFor(const QString &source, QSize box)
{
    return QStringLiteral("%1x%2|").arg(box.width()).arg(box.height()) + source;
}

bool ProductImageCache::isAllowedFile(const QString &path, const QStringList &allowedFolders)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    // Canonical paths have symbolic links and ".." resolved, so the comparison is made on where
    // the file really lies.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString &folder : allowedFolders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The added slash keeps a folder "/a/img" from matching a file in "/a/img2".
        if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

QImage ProductImageCache::decode(const QByteArray &bytes, QSize box, const Limits &limits)
{
    if (bytes.isEmpty() || bytes.size() > limits.maxBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is asked for before the pixels are decoded, so an oversized picture is refused
    // without allocating it. The product is taken in 64 bits because two ints could overflow.
    if (!size.isValid() || qint64(size.width()) * size.height() > limits.maxPixels)
        return {};
    // The target covers the box and may exceed it on one side: 1200x800 for a 200x200 box becomes
    // 300x200. Smaller pictures are not enlarged here.
    const QSize target = size.scaled(box, Qt::KeepAspectRatioByExpanding);
    if (target.width() < size.width())
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Starts no load. A picture the cache has evicted is Absent again, and the next request loads it
// anew.
ProductImageCache::State ProductImageCache::state(const QString &source, QSize box) const
{
    const QString key = keyFor(source, box);
    if (m_images.contains(key))
        return State::Ready;
    if (m_failed.contains(key))
        return State::Failed;
    if (m_loading.contains(key))
        return State::Loading;
    return State::Absent;
}

QImage ProductImageCache::request(const QString &source, QSize box)
{
    const QString key = keyFor(source, box);
    if (const QImage *cached = m_images.object(key))
        return *cached;
    // A failed key is not tried again, and one in progress is not started twice.
    if (m_failed.contains(key) || m_loading.contains(key))
        return {};
    m_loading.insert(key);
    if (source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://")))
        startRemote(key, source, box);
    else
        startLocal(key, source, box);
    return {};
}

void ProductImageCache::startLocal(const QString &key, const QString &path, QSize box)
{
    if (!isAllowedFile(path, m_allowedFolders)) {
        QIV_DEBUG("PosScreen") << "Gambar produk dilewati (bukan file aplikasi): " + path;
        // Settled after the caller's build, as a load would be.
        QMetaObject::invokeMethod(
            this, [this, key] { finish(key, {}); }, Qt::QueuedConnection);
        return;
    }
    // Copied so that the worker uses nothing of this object, which may be destroyed while it runs.
    const Limits limits = m_limits;
    auto *watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture, so a decode that ends at once is not missed. The watcher is a
    // child of the cache, so finish is not called once the cache is gone.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        finish(key, watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run([path, box, limits] { return decode(readLimited(path, limits.maxBytes), box, limits); }));
}

void ProductImageCache::startRemote(const QString &key, const QString &url, QSize box)
{
    if (!m_network) {
        QMetaObject::invokeMethod(
            this, [this, key] { finish(key, {}); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(m_limits.downloadTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // Bounds what an oversized reply can hold in memory; the one extra byte lets the handler tell
    // a body over the limit from one exactly at it.
    reply->setReadBufferSize(m_limits.maxBytes + 1);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, box] {
        reply->deleteLater();
        const QByteArray bytes = reply->read(m_limits.maxBytes + 1);
        if (reply->error() != QNetworkReply::NoError || bytes.size() > m_limits.maxBytes) {
            QIV_DEBUG("PosScreen") << "Gambar produk gagal diunduh: " + reply->errorString();
            finish(key, {});
            return;
        }
        startDecode(key, bytes, box);
    });
}

void ProductImageCache::startDecode(const QString &key, QByteArray bytes, QSize box)
{
    const Limits limits = m_limits;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        finish(key, watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run([bytes = std::move(bytes), box, limits] { return decode(bytes, box, limits); }));
}

void ProductImageCache::finish(const QString &key, const QImage &image)
{
    m_loading.remove(key);
    if (image.isNull()) {
        m_failed.insert(key);
    } else {
        // Costs are in KB, at least 1: a 200x200 picture takes 160000 bytes and costs 156. The
        // cache owns the inserted copy and deletes it on eviction.
        const int cost = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
        m_images.insert(key, new QImage(image), int(cost));
    }
    // Emitted last, so a slot that calls state() or request() already finds the key out of the
    // loading set.
    Q_EMIT settled(key);
}
