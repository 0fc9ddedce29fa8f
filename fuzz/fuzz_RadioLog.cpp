// Reads the input as a radio's CSV log and checks that the capture made of it
// is whole: a reader of it finds no damage and plays every record it counted.

#include "radiolog/RecordingFile.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView content(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::unique_ptr<CaptureReader> reader =
        RecordingFile::fromRadioLog(content, QStringLiteral("fuzz.csv"), 1'700'000'000'000);
    if (!reader->isValid())
        return 0;
    if (reader->damageOffset() >= 0 || reader->summary().backwardSteps < 0)
        std::abort();
    qint64 records = 0;
    CaptureReader::Record record;
    while (reader->next(record)) {
        if (record.bytes.isEmpty())
            std::abort();
        ++records;
    }
    if (records != reader->summary().records)
        std::abort();
    return 0;
}
