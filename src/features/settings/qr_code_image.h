#pragma once

#include <QImage>
#include <QString>

// A QR code of a text as an image: black square modules on a transparent
// background, automatic version, error-correction level L (the lowest, so
// the code stays coarse and easy for a phone camera to read).
class QrCodeImage
{
public:
    // `size` is the whole square, `margin` the quiet zone inside it, both in
    // pixels. A null image when the text cannot be encoded.
    static QImage render(const QString &text, int size, int margin);
};
