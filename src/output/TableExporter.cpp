/*
 * Turns the telemetry grid on its side, so that stored columns become lines of text, then encodes
 * and saves them. An export compares the target with the output file in use, builds the whole text
 * in memory, and only then writes the bytes. No state is kept between calls, and a failed stage is
 * reported through the returned message.
 */
#include "TableExporter.h"

#include "Cp1251.h"
#include "OutputFile.h"
#include "TelemetryTableModel.h"

#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString TableExporter::dialogTitle()
{
    return QStringLiteral("Укажите файл куда сохранить таблицу");
}

QByteArray TableExporter::exportBytes(const TelemetryTableModel &table)
{
    QByteArray bytes;
    QString line;
    // Goes by stored columns, not published ones, so columns still waiting to be announced are
    // exported too.
    for (qint64 column = 0; column < table.storedColumnCount(); ++column) {
        line.clear();
        for (int row = 0; row < TelemetryTableModel::RowCount; ++row) {
            line += table.cellText(column, row);
            line += QLatin1Char(';');
        }
        line += QLatin1String("\r\n");
        bytes += encode(line);
    }
    return bytes;
}

QByteArray TableExporter::encode(QStringView text)
{
#ifdef Q_OS_WIN
    // WideCharToMultiByte treats a length of zero as an error, so empty text must not reach it.
    if (text.isEmpty())
        return {};
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = int(text.size());
    // No best fit: a character the code page lacks becomes its default
    // character instead of a look-alike. UTF-8 code pages refuse the flag.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // With a null buffer this call only measures: in a multi-byte code page the byte count can
    // exceed the character count.
    const int size = WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, flags, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
#else
    return Cp1251::encode(text);
#endif
}

QString TableExporter::exportTable(const TelemetryTableModel &table, const QString &fileName,
                                   const OutputFile &outputFile)
{
    if (outputFile.isSameFile(fileName))
        return errorText(fileName, QStringLiteral("в этот файл пишется телеметрия текущего подключения"));
    return saveBytes(exportBytes(table), fileName);
}

QString TableExporter::saveBytes(const QByteArray &bytes, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return errorText(fileName, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelling, so that the message describes the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return errorText(fileName, reason);
    }
    // Errors that show up only on flushing or renaming are caught here.
    if (!file.commit())
        return errorText(fileName, file.errorString());
    return {};
}

QString TableExporter::errorText(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Не удаётся сохранить файл \"") + fileName + QStringLiteral("\". ") + reason;
}
