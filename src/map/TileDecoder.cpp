/*
 * Decodes a tile's bytes and answers each take() with exactly one signal, decoded or undecodable,
 * so a tile that is no picture still gets an answer.
 */
#include "TileDecoder.h"

QImage TileDecoder::decode(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

void TileDecoder::take(const TileId &id, const QByteArray &bytes)
{
    const QImage image = decode(bytes);
    if (image.isNull())
        emit undecodable(id);
    else
        emit decoded(id, image);
}
