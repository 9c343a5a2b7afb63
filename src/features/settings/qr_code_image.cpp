#include "features/settings/qr_code_image.h"

#include "utils/log.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

QImage QrCodeImage::render(const QString &text, int size, int margin)
{
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0 || size <= 2 * margin) {
        QIV_WARN("QrCode") << "QR tidak dapat dibuat";
        return {};
    }

    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int modules = code->width;
    const double cell = double(size - 2 * margin) / modules;
    // Whole-pixel edges shared by neighbours, so no hairline gaps split the modules.
    const auto edge = [&](int index) { return margin + int(std::lround(index * cell)); };
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each byte is the module's colour; the other bits are encoder bookkeeping.
            if (code->data[y * modules + x] & 1)
                painter.fillRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)), Qt::black);
        }
    }
    return image;
}
