#include "InputFile.h"

#include <QFileInfo>

#include <cstdio>

std::unique_ptr<CaptureReader> InputFile::open(const QString &path, QString *error, bool allowDamage,
                                               const RawTiming &timing)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = path + QStringLiteral(": это каталог, а не файл записи");
        return nullptr;
    }
    auto reader = std::make_unique<CaptureReader>(path, CaptureReader::Format::Detect, timing);
    if (!reader->isValid()) {
        *error = reader->errorText();
        return nullptr;
    }
    if (!allowDamage && reader->damageOffset() >= 0) {
        *error = reader->damageText();
        return nullptr;
    }
    return reader;
}

void InputFile::printWarnings(const CaptureReader &reader)
{
    for (const QString &warning : reader.warnings()) {
        if (warning != reader.damageText())
            std::fprintf(stderr, "dtelemetry-cli: %s\n", qUtf8Printable(warning));
    }
}
