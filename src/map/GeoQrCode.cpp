/*
 * Writes a point as a geo: URI and paints text as a QR code, scaled by whole pixels so module
 * edges stay sharp.
 */
#include "GeoQrCode.h"

#include <qrencode.h>

#include <memory>

namespace GeoQrCode {

QString uri(const GeoPoint &point)
{
    return QStringLiteral("geo:%1,%2").arg(point.latitude(), 0, 'f', 6).arg(point.longitude(), 0, 'f', 6);
}

QImage image(const QString &text, int moduleSize)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    constexpr int Quiet = 4;
    // The quiet zone counts on both sides: 25 modules at 4 pixels give (25 + 8) * 4 = 132.
    const int side = (code->width + 2 * Quiet) * moduleSize;
    QImage result(side, side, QImage::Format_RGB32);
    result.fill(Qt::white);
    // Bit 0 of a data byte is the module's colour; the higher bits are libqrencode's own flags.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < moduleSize; ++dy)
                    for (int dx = 0; dx < moduleSize; ++dx)
                        result.setPixel((x + Quiet) * moduleSize + dx, (y + Quiet) * moduleSize + dy, 0xff000000);
    return result;
}

} // namespace GeoQrCode
