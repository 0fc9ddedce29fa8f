#include "DecodeCommand.h"

#include "AlarmSettingsFile.h"
#include "CliMessage.h"
#include "CliOptions.h"
#include "InputFile.h"
#include "TemplateFile.h"
#include "TerminalProgress.h"
#include "alarmwatch/RecordingAlarms.h"
#include "core/DefaultTemplate.h"
#include "export/ExportJob.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

constexpr int RecordsPerStep = 4096;
// Recording time replayed between looks at the progress.
constexpr qint64 ReplayStepMs = 10'000;

int fail(const QString &message)
{
    CliMessage::error(message);
    return 1;
}

bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

int DecodeCommand::run(const CliOptions &options)
{
    QString error;
    QString templateText = DefaultTemplate::outputText();
    if (!options.templateFile().isEmpty() &&
        !TemplateFile::read(options.templateFile(), &templateText, &error))
        return fail(error);
    const QString &input = options.target();
    std::unique_ptr<CaptureReader> reader =
        InputFile::open(input, &error, InputFile::Damage::CutRecords, options.rawTiming());
    if (!reader)
        return fail(error);
    InputFile::printWarnings(*reader);
    // A capture cut by a full disk or a killed program gives the records it holds whole.
    const bool cut = reader->damageOffset() >= 0;
    if (cut)
        CliMessage::error(reader->damageText());
    const int done = cut ? CutInputExitCode : 0;

    QString output = options.outputFile();
    if (output.isEmpty() || output == QLatin1String("-"))
        output = ExportJob::StandardOutput;
    else if (sameFile(output, input))
        return fail(output + QStringLiteral(": выходной файл совпадает с входным"));
    if (options.alarmJournal())
        return runAlarms(options, output) == 0 ? done : 1;

    ExportJob job(std::move(reader), input, options.format(), templateText);
    job.setSender(options.sender());
    job.setCsvDialect(options.csvDialect());
    if (!job.begin(output, &error))
        return fail(error);
    TerminalProgress progress(QStringLiteral("разбор ") + input);
    while (job.step(RecordsPerStep))
        progress.update(job.bytesDone(), job.bytesTotal());
    progress.finish();
    if (!job.finish(&error))
        return fail(error);
    return done;
}

int DecodeCommand::runAlarms(const CliOptions &options, const QString &output)
{
    QString error;
    QString warning;
    AlarmSettings settings;
    if (!AlarmSettingsFile::read(options.alarmSettingsFile(), &settings, &warning, &error))
        return fail(error);
    if (!warning.isEmpty())
        CliMessage::error(warning);
    RecordingAlarms alarms(settings);
    alarms.setSender(options.sender());
    if (!alarms.open(options.target(), &error, options.rawTiming()))
        return fail(error);
    TerminalProgress progress(QStringLiteral("разбор ") + options.target());
    while (alarms.step(ReplayStepMs))
        progress.update(alarms.positionMs(), alarms.durationMs());
    progress.finish();
    if (!writeLines(alarms.journal(), output, &error))
        return fail(error);
    return 0;
}

// As the journal beside a capture: UTF-8, a line end after each line.
bool DecodeCommand::writeLines(const QStringList &lines, const QString &output, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    const bool standard = output == ExportJob::StandardOutput;
    const QString name = standard ? QStringLiteral("стандартный вывод") : output;
    const auto failed = [&](const QString &reason) {
        *error = QStringLiteral("не удалось записать ") + name + QStringLiteral(": ") + reason;
        return false;
    };
    if (standard) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
            return failed(out.errorString());
        return true;
    }
    if (QFileInfo(output).isDir())
        return failed(QStringLiteral("это каталог"));
    // Whole or not at all, as the exports are written.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failed(file.errorString());
    return true;
}
