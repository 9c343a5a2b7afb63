#pragma once

#include <QFuture>
#include <QImage>
#include <QStringList>

// Reads the barcodes and QR codes of one picture. Decoding a camera frame
// takes tens of milliseconds, so the scanner runs it on a worker thread.
class BarcodeImageDecoder
{
public:
    // The texts of the codes found, in the order they were found; empty when
    // there is none or the image is null.
    static QStringList decode(const QImage &image);
    // decode() on a thread of the global pool; the image is copied into the task.
    static QFuture<QStringList> decodeAsync(const QImage &image);
};
