#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QStringList>

class QNetworkAccessManager;

// Product pictures for the catalogue, decoded off the UI thread at the size
// a card or row draws them and kept in memory by source and size. A local
// path is read only when it names a regular file inside one of the till's
// own folders; an "http(s)" address is downloaded. Oversized files and
// pictures, and anything that does not decode, count as failed, and the
// caller draws its placeholder.
class ProductImageCache : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        qint64 maxBytes = 8 * 1024 * 1024;
        qint64 maxPixels = 40000000;
        int downloadTimeoutMs = 15000;
    };

    enum class State { Absent, Loading, Ready, Failed };

    ProductImageCache(QStringList allowedFolders, QNetworkAccessManager *network, QObject *parent = nullptr);
    ProductImageCache(QStringList allowedFolders, QNetworkAccessManager *network, Limits limits, QObject *parent);
    ~ProductImageCache() override;

    // The decoded picture, or a null image while it loads or when it failed;
    // the first ask starts the load. `box` is the size it is drawn to fill.
    QImage request(const QString &source, QSize box);
    State state(const QString &source, QSize box) const;
    static QString keyFor(const QString &source, QSize box);
    // Whether a local path may be read: a regular file inside an allowed folder.
    static bool isAllowedFile(const QString &path, const QStringList &allowedFolders);
    // Decodes `bytes` so that it covers `box` (kept aspect), within the limits.
    static QImage decode(const QByteArray &bytes, QSize box, const Limits &limits);

Q_SIGNALS:
    // The picture of `key` is ready or has failed.
    void settled(const QString &key);

private:
    void startLocal(const QString &key, const QString &path, QSize box);
    void startRemote(const QString &key, const QString &url, QSize box);
    void startDecode(const QString &key, QByteArray bytes, QSize box);
    void finish(const QString &key, const QImage &image);

    QStringList m_allowedFolders;
    QNetworkAccessManager *m_network = nullptr;
    Limits m_limits;
    QCache<QString, QImage> m_images;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};
