/*
 * Fills an image with one colour and encodes it as PNG into a byte array in memory.
 */
#include "support/png_bytes.h"

#include <QBuffer>
#include <QImage>

QByteArray pngBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
