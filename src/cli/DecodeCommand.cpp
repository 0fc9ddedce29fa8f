/*
 * Turns one recording into an export or an alarm journal and maps the outcome to an exit code.
 * run() settles the output, opens the reader and hands it over to runExport() or runAlarms(),
 * which both work in steps and look for a pending signal between them. A signal outranks whatever
 * code they return, and a cut capture changes only a success.
 */
#include "DecodeCommand.h"

#include "AlarmSettingsFile.h"
#include "CliMessage.h"
#include "CliOptions.h"
#include "InputFile.h"
#include "StopSignals.h"
#include "TemplateFile.h"
#include "TerminalProgress.h"
#include "alarmwatch/RecordingAlarms.h"
#include "base/SystemFile.h"
#include "core/DefaultTemplate.h"
#include "export/ExportJob.h"
#include "export/OutputTarget.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds the work between two looks at the pending signal: a larger step answers a signal later
// and redraws the progress less often.
constexpr int RecordsPerStep = 4096;
// Recording time replayed between looks at the progress.
constexpr qint64 ReplayStepMs = 10'000;
// What the shell reports for a program a signal ended.
constexpr int SignalExitBase = 128;

int fail(const QString &message)
{
    CliMessage::error(message);
    return 1;
}

// Canonical paths see through symlinks and relative spellings of the same file. The path is empty
// for a file that does not exist, so without the emptiness test two missing files would count as
// one.
bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

bool isTerminal(const OutputTarget &target)
{
    if (target.kind() == OutputTarget::Kind::StandardOutput)
        return ::isatty(STDOUT_FILENO) == 1;
    // Only a character device can be one; opening a FIFO to look would end its reader's read.
    struct stat st
    {
    };
    if (target.kind() != OutputTarget::Kind::InPlace ||
        ::stat(QFile::encodeName(target.path()).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps the
    // open from waiting, as it can on a serial line without carrier.
    const int fd = ::open(QFile::encodeName(target.path()).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

} // namespace

int DecodeCommand::run(const CliOptions &options)
{
    // First, so that it lets a held signal through only once the job has taken its file away.
    const StopSignals stop;
    const QString &input = options.target();
    QString output = options.outputFile();
    if (output.isEmpty())
        output = ExportJob::StandardOutput;
    else if (output != ExportJob::StandardOutput && sameFile(output, input))
        return fail(output + QStringLiteral(": выходной файл совпадает с входным"));
    // Decided before the input is opened, so a refusal takes nothing out of a pipe.
    if (refusesTerminal(options, output))
        return fail(QStringLiteral("вывод template двоичный (UTF-16), на терминал он не пишется: "
                                   "укажите -o ФАЙЛ, перенаправьте вывод или добавьте --force-binary"));

    QString error;
    std::unique_ptr<CaptureReader> reader =
        InputFile::open(input, &error, InputFile::Damage::CutRecords, options.rawTiming());
    if (!reader)
        return fail(error);
    InputFile::printWarnings(*reader);
    // A capture cut by a full disk or a killed program gives the records it holds whole.
    const bool cut = reader->damageOffset() >= 0;
    // Told here because printWarnings() leaves this text out, and because the reader is moved away
    // just below.
    if (cut)
        CliMessage::error(reader->damageText());
    const int code = options.alarmJournal() ? runAlarms(options, std::move(reader), output, stop)
                                            : runExport(options, std::move(reader), output, stop);
    // SIGINT, number 2, gives 130. The signal is asked about before the code is used, since a
    // stopped helper returns a plain 1 that would read as a failure.
    const int signalNumber = stop.pending();
    if (signalNumber)
        return SignalExitBase + signalNumber;
    // A cut input turns 0 into 3, while a failure stays 1.
    return code == 0 && cut ? CutInputExitCode : code;
}

bool DecodeCommand::refusesTerminal(const CliOptions &options, const QString &output)
{
    return !options.alarmJournal() && options.format() == ExportFormat::Template && !options.forceBinary() &&
           isTerminal(OutputTarget::of(output));
}

int DecodeCommand::runExport(const CliOptions &options, std::unique_ptr<CaptureReader> reader,
                             const QString &output, const StopSignals &stop)
{
    QString error;
    QString templateText = DefaultTemplate::outputText();
    // The default text stands unless a file was named; a file that cannot be read ends the command
    // before begin() is given the output.
    if (!options.templateFile().isEmpty() &&
        !TemplateFile::read(options.templateFile(), &templateText, &error))
        return fail(error);
    const QString &input = options.target();
    ExportJob job(std::move(reader), InputFile::sourcePath(input), options.format(), templateText);
    job.setSender(options.sender());
    job.setCsvDialect(options.csvDialect());
    if (!job.begin(output, &error))
        return fail(error);
    TerminalProgress progress(QStringLiteral("разбор ") + InputFile::displayName(input));
    bool more = true;
    // A reader that is gone (SIGPIPE ignored) gets no more than a full disk would.
    while (more && !stop.pending() && !job.streamFailed()) {
        more = job.step(RecordsPerStep);
        progress.update(job.bytesDone(), job.bytesTotal());
    }
    progress.finish();
    // The job is dropped without finish(); run() replaces this 1 with the signal's code.
    if (stop.pending())
        return 1;
    // A failed output stream leaves the loop early but takes the same way out as a normal end, so
    // finish() decides between an error and success.
    if (!job.finish(&error))
        return fail(error);
    return 0;
}

// The journal is gathered over the whole replay and written once at the end, so a signal during
// the replay leaves the output untouched.
int DecodeCommand::runAlarms(const CliOptions &options, std::unique_ptr<CaptureReader> reader,
                             const QString &output, const StopSignals &stop)
{
    QString error;
    QString warning;
    AlarmSettings settings;
    if (!AlarmSettingsFile::read(options.alarmSettingsFile(), &settings, &warning, &error))
        return fail(error);
    // Settings that were read with a warning are still used; only a failed read ends the command.
    if (!warning.isEmpty())
        CliMessage::error(warning);
    RecordingAlarms alarms(settings);
    alarms.setSender(options.sender());
    if (!alarms.open(std::move(reader), InputFile::sourcePath(options.target()), &error))
        return fail(error);
    TerminalProgress progress(QStringLiteral("разбор ") + InputFile::displayName(options.target()));
    bool more = true;
    while (more && !stop.pending()) {
        more = alarms.step(ReplayStepMs);
        // Progress is measured in recording time here, not in bytes as for an export.
        progress.update(alarms.positionMs(), alarms.durationMs());
    }
    progress.finish();
    if (stop.pending())
        return 1;
    if (!writeLines(alarms.journal(), output, &error))
        return fail(error);
    return 0;
}

// As the journal beside a capture: UTF-8, a line end after each line.
bool DecodeCommand::writeLines(const QStringList &lines, const QString &output, QString *error)
{
    // Joined first, so that a single write can be checked against one size. No lines give no
    // bytes, and the output is then written empty.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    const OutputTarget target = OutputTarget::of(output);
    const auto failed = [&](const QString &reason) {
        *error = QStringLiteral("не удалось записать ") + target.displayName() + QStringLiteral(": ") + reason;
        return false;
    };
    switch (target.kind()) {
    case OutputTarget::Kind::Folder:
        return failed(QStringLiteral("это каталог"));
    case OutputTarget::Kind::StandardOutput:
    // A device or a FIFO is written where it stands, because renaming a finished file over it
    // would replace the node itself.
    case OutputTarget::Kind::InPlace: {
        SystemFile out(target.path());
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
        const bool opened = target.kind() == OutputTarget::Kind::StandardOutput ? out.open(STDOUT_FILENO, mode)
                                                                                 : out.open(mode);
        // A short write counts as a failure too, not only a negative result.
        if (!opened || out.write(bytes) != bytes.size())
            return failed(out.errorString());
        return true;
    }
    case OutputTarget::Kind::Replaced:
        break;
    }
    // Whole or not at all, as the exports are written. Straight to the
    // descriptor: QSaveFile's own short write says "Unknown error".
    QSaveFile file(target.path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    QString reason;
    // These bytes go past the QSaveFile, which therefore does not know that the write failed;
    // cancelWriting() makes sure the part written cannot replace the old file.
    if (!SystemFile::writeAll(file.handle(), bytes, &reason)) {
        file.cancelWriting();
        return failed(reason);
    }
    // The rename onto the target happens here, so up to this point an existing file keeps its old
    // contents.
    if (!file.commit())
        return failed(file.errorString());
    return true;
}
