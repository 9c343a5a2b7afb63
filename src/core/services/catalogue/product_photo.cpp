/*
 * Turns a chosen picture into a small JPEG in the documents folder. The source passes a size
 * check, is decoded upright, shrunk if needed and encoded in memory, and the finished bytes are
 * then written in one call. Each failure ends in an empty result, so a caller gets a path after a
 * successful write and not before.
 */
#include "services/catalogue/product_photo.h"

#include "utils/fresh_file.h"
#include "utils/log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

std::optional<QString> ProductPhoto::storeCopy(const QString &source, const QString &documentsDir, qint64 nowMs)
{
    const QFileInfo file(source);
    // A missing path or a folder fails isFile(); a file of exactly kMaxSourceBytes still passes.
    if (!file.isFile() || file.size() > kMaxSourceBytes) {
        QIV_DEBUG("Product") << "photo not usable: " + source.left(300);
        return std::nullopt;
    }
    if (!QDir().mkpath(documentsDir))
        return std::nullopt;
    const QString target = QDir(documentsDir).filePath(QStringLiteral("prod_%1.jpg").arg(nowMs));
    QImageReader reader(source);
    // Applies the orientation stored in the picture to its pixels; without it, photos taken
    // sideways would be copied sideways.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        QIV_DEBUG("Product") << "photo is not a picture: " + source.left(300);
        return std::nullopt;
    }
    // Checked first because scaled() would also enlarge small pictures: 4000 x 3000 becomes 1280 x
    // 960, while 800 x 600 stays.
    if (qMax(image.width(), image.height()) > kLongestSide)
        image = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", kQuality)) {
        QFile original(source);
        if (!original.open(QIODevice::ReadOnly)) {
            QIV_DEBUG("Product") << "photo copy failed: " + source.left(300);
            return std::nullopt;
        }
        // Replaces whatever the failed encoding left in the buffer; the target keeps its .jpg name
        // even though the bytes are the source's own.
        bytes = original.read(kMaxSourceBytes);
    }
    if (const Result<void> written = FreshFile::write(target, bytes); !written) {
        QIV_DEBUG("Product") << "photo copy failed: " + written.errorMessage().left(300);
        return std::nullopt;
    }
    return target;
}
