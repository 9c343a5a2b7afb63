#include "cloud/photo_compressor.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// The chosen file's name only hints at the copy's name; whatever it holds,
// the copy's name stays a plain word inside the private folder.
QString copyStem(const QString &path)
{
    QString stem;
    for (const QChar c : QFileInfo(path).completeBaseName()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-')
            stem.append(c);
    }
    return stem.left(60);
}

} // namespace

PhotoCompressor::PhotoCompressor() = default;
PhotoCompressor::~PhotoCompressor() = default;

QString PhotoCompressor::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

Result<std::unique_ptr<QTemporaryFile>> PhotoCompressor::compress(const QString &path)
{
    using Copy = Result<std::unique_ptr<QTemporaryFile>>;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return Copy::failure(QStringLiteral("file not found: ") + path);

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Large camera photos are decoded straight to the target size where the
    // format allows it, so a huge file never sits in memory at full size.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return Copy::failure(reader.errorString());
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);

    // QTemporaryDir makes its folder readable by this user only.
    if (!m_dir || !m_dir->isValid()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return Copy::failure(QStringLiteral("no private temporary folder: ") + m_dir->errorString());
    }
    auto copy = std::make_unique<QTemporaryFile>(
        m_dir->filePath(QStringLiteral("compressed_") + copyStem(path) + QStringLiteral("_XXXXXX.jpg")));
    if (!copy->open())
        return Copy::failure(copy->errorString());
    QImageWriter writer(copy.get(), "jpg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return Copy::failure(writer.errorString());
    if (!copy->flush() || !copy->seek(0))
        return Copy::failure(copy->errorString());
    return Copy(std::move(copy));
}
