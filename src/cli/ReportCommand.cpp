/*
 * Writes the flight report of a recording, or of one logbook flight, to the output file. run first
 * settles the source: the target with the range asked for, or the file and start that fromLogbook
 * finds for a flight number. From there both cases share one path of opening the file, gathering
 * the content and writing it. A failure ends with 1, a range given together with a flight number
 * with 2.
 */
#include "ReportCommand.h"

#include "AlarmSettingsFile.h"
#include "CliMessage.h"
#include "CliOptions.h"
#include "InputFile.h"
#include "logbookdb/LogbookDatabase.h"
#include "report/FlightReport.h"
#include "report/FlightReportContent.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// What the report is about: a file's part, or a flight of the logbook's.
struct ReportSource
{
    QString path;
    ReportRange range;
};

// A number is a flight of the logbook's unless a file has that name.
std::optional<qint64> flightNumber(const QString &target)
{
    // So 17 is flight 17 unless a file called 17 exists, while 0, -3 and 17.bin are left to be
    // opened as files.
    bool isNumber = false;
    const qint64 id = target.toLongLong(&isNumber);
    if (!isNumber || id <= 0 || QFileInfo::exists(target))
        return std::nullopt;
    return id;
}

// The flight's part of the file it began in, as the logbook page reports it.
std::optional<ReportSource> fromLogbook(const CliOptions &options, qint64 id, QString *error)
{
    LogbookDatabase db;
    const QString path = options.logbookFile().isEmpty() ? LogbookDatabase::defaultPath() : options.logbookFile();
    // Checked before the open, so that a missing logbook gets a message of its own.
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("нет журнала полётов ") + path;
        return std::nullopt;
    }
    if (!db.open(path)) {
        *error = db.errorText();
        return std::nullopt;
    }
    if (!db.setAsideText().isEmpty())
        CliMessage::error(db.setAsideText());
    const std::optional<LogbookEntry> entry = db.flight(id);
    if (!entry) {
        *error = QStringLiteral("нет полёта %1 в журнале %2").arg(id).arg(path);
        return std::nullopt;
    }
    ReportSource source{entry->sourcePath, {}};
    source.range.fromMs = entry->flight.startMs;
    // Only a flight of a single piece gets an end here; with more pieces the range keeps its
    // default end.
    if (entry->flight.pieces == 1)
        source.range.toMs = entry->flight.endMs;
    return source;
}

} // namespace

namespace ReportCommand {

int run(const CliOptions &options)
{
    QString error;
    QString warning;
    AlarmSettings settings;
    if (!AlarmSettingsFile::read(options.alarmSettingsFile(), &settings, &warning, &error)) {
        CliMessage::error(error);
        return 1;
    }
    if (!warning.isEmpty())
        CliMessage::error(warning);
    std::optional<ReportSource> source = ReportSource{options.target(), options.reportRange()};
    if (const std::optional<qint64> id = flightNumber(options.target())) {
        if (options.hasReportRange()) {
            CliMessage::error(QStringLiteral("--from и --to бывают только с файлом записи: полёт журнала берётся целиком"));
            return 2;
        }
        source = fromLogbook(options, *id, &error);
    }
    // When the flight was not found, source is empty and the reader stays null, so the message
    // printed below is the one fromLogbook left in error.
    std::unique_ptr<CaptureReader> reader =
        source ? InputFile::open(source->path, &error, InputFile::Damage::CutRecords) : nullptr;
    if (!reader) {
        CliMessage::error(error);
        return 1;
    }
    InputFile::printWarnings(*reader);
    // The reader is given away here and must not be used afterwards.
    const std::optional<FlightReportContent> content = FlightReportContent::gather(
        std::move(reader), InputFile::sourcePath(source->path), source->range, settings, &error, options.sender());
    // The report is written only if there is content; either step leaves its reason in the same
    // error.
    if (!content || !FlightReport(*content).write(options.outputFile(), &error)) {
        CliMessage::error(error);
        return 1;
    }
    return 0;
}

} // namespace ReportCommand
