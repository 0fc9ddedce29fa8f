#pragma once

#include "flight/GeoPoint.h"

#include <QImage>
#include <QString>

// A position as a phone takes it: a geo: URI (RFC 5870) and its QR code,
// which a phone's camera opens in its map app.
namespace GeoQrCode {

// "geo:55.751244,37.618423"
QString uri(const GeoPoint &point);
// Black modules on white with a quiet zone of four, `moduleSize` pixels each;
// null when the text does not encode.
QImage image(const QString &text, int moduleSize);

} // namespace GeoQrCode
