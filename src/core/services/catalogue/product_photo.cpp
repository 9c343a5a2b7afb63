#include "services/catalogue/product_photo.h"

#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

std::optional<QString> ProductPhoto::storeCopy(const QString &source, const QString &documentsDir, qint64 nowMs)
{
    const QFileInfo file(source);
    if (!file.isFile() || file.size() > kMaxSourceBytes) {
        QIV_DEBUG("Product") << "photo not usable: " + source.left(300);
        return std::nullopt;
    }
    if (!QDir().mkpath(documentsDir))
        return std::nullopt;
    const QString target = QDir(documentsDir).filePath(QStringLiteral("prod_%1.jpg").arg(nowMs));
    QImageReader reader(source);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        QIV_DEBUG("Product") << "photo is not a picture: " + source.left(300);
        return std::nullopt;
    }
    if (qMax(image.width(), image.height()) > kLongestSide)
        image = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.save(target, "JPEG", kQuality))
        return target;
    QFile::remove(target);
    if (QFile::copy(source, target))
        return target;
    QIV_DEBUG("Product") << "photo copy failed: " + source.left(300);
    return std::nullopt;
}
