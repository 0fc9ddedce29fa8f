/*
 * Identifies a capture file by its size and a hash of its two ends.
 */
#include "CaptureFingerprint.h"

#include <QCryptographicHash>
#include <QFile>

QString CaptureFingerprint::of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(file.read(HeadBytes));
    if (size > HeadBytes) {
        // In a 100 KiB file the tail starts at 64 KiB, not 36, so no byte is hashed twice.
        file.seek(std::max(HeadBytes, size - HeadBytes));
        hash.addData(file.read(HeadBytes));
    }
    if (file.error() != QFileDevice::NoError)
        return {};
    return QString::number(size) + u':' + QString::fromLatin1(hash.result().toHex());
}
