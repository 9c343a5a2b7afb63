#define ZX_USE_UTF8
#include "ui/widgets/barcode_image_decoder.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <ZXing/ReadBarcode.h>

QStringList BarcodeImageDecoder::decode(const QImage &image)
{
    if (image.isNull())
        return {};
    // Grey levels are all the reader needs; a transparent background must
    // read as white, as it would on paper, so it is flattened first.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QStringList texts;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}

QFuture<QStringList> BarcodeImageDecoder::decodeAsync(const QImage &image)
{
    return QtConcurrent::run([image] { return decode(image); });
}
