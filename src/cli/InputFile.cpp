#include "InputFile.h"

#include "CliMessage.h"

#include <QFileInfo>

#include <cstdio>

std::unique_ptr<CaptureReader> InputFile::open(const QString &path, QString *error, Damage allowed,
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
    const bool taken = allowed == Damage::Any || (allowed == Damage::CutRecords && reader->isCutInRecords());
    if (!taken && reader->damageOffset() >= 0) {
        *error = reader->damageText();
        return nullptr;
    }
    return reader;
}

void InputFile::printWarnings(const CaptureReader &reader)
{
    for (const QString &warning : reader.warnings()) {
        if (warning != reader.damageText())
            CliMessage::error(warning);
    }
}
