// Reads the input as a .dtlog capture and plays it through, checking that
// what plays is what the opening check counted.

#include "capture/CaptureReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy: the reader only reads, and lives no longer than the input.
    const QByteArray content = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    CaptureReader reader(content, QStringLiteral("fuzz.dtlog"));

    qint64 records = 0;
    qint64 bytes = 0;
    quint32 sum = 0;
    CaptureReader::Record record;
    while (reader.next(record)) {
        ++records;
        bytes += record.bytes.size();
        // Every byte is touched, so a view past the input is caught.
        for (const char c : record.bytes)
            sum += quint8(c);
        sum += quint32(record.receivedMs);
    }
    const CaptureReader::Summary &summary = reader.summary();
    if (records != summary.records || bytes != summary.bytes || (!reader.isValid() && records != 0))
        std::abort();
    for (const QString &warning : reader.warnings())
        sum += quint32(warning.size());
    volatile quint32 keep = sum;
    (void)keep;
    return 0;
}
