/*
 * Feeds a recording's reads through a BatchCore and turns what it decodes into one output, either
 * a stream written as it goes or a temporary file renamed over the target. The sender and the
 * dialect are set first, then begin() opens the output and attaches the format's exporter, step()
 * or run() decodes, and finish() writes the rest and commits. The core takes its time from
 * m_clockMs, which step() moves to each read's own time, so the result does not depend on when the
 * export runs.
 */
#include "ExportJob.h"

#include "CaptureSurvey.h"
#include "CsvExporter.h"
#include "GpxWriter.h"
#include "JsonlExporter.h"
#include "KmlWriter.h"
#include "OutputTarget.h"
#include "TrackCollector.h"
#include "base/SystemMessage.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingStart.h"
#include "core/BatchCore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// The system zone's offset at that very moment, so summer time follows the recording's date; UTC+3
// gives 10800.
int utcOffsetSeconds(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
}

} // namespace

// The initialisers rely on the declaration order: m_reader is set before the start time is read
// from it, and m_view and m_clockMs exist before the core that uses them.
ExportJob::ExportJob(std::unique_ptr<CaptureReader> reader, const QString &sourcePath,
                     ExportFormat::Kind format, const QString &templateText)
    : m_reader(std::move(reader)), m_sourcePath(sourcePath), m_format(format), m_templateText(templateText),
      m_startUtcMs(RecordingStart::utcMs(*m_reader, sourcePath)),
      m_core(std::make_unique<BatchCore>(m_view, [this] { return m_clockMs; }))
{
    m_core->setLocalClock(
        LocalClock([this] { return CaptureFormat::utcAt(m_startUtcMs, m_clockMs); }, &utcOffsetSeconds));
    // Subscribed before any exporter, since TrackCollector reads the state this frame has just
    // updated.
    m_core->addSubscriber(&m_flight);
    // Each record is written once, as it is presented.
    m_core->setRecordHistoryKept(false);
}

ExportJob::~ExportJob()
{
    // The core goes first: it holds plain pointers to the exporters, which are declared after it
    // and would otherwise be destroyed before it.
    m_core.reset();
    m_file.close();
    // Covers a failed begin(), an abandoned job and a failed rename; a stream has no temporary
    // name, so nothing is removed.
    if (!m_committed && !m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

QString ExportJob::failure(const QString &reason) const
{
    const QString name = m_target == StandardOutput ? QStringLiteral("стандартный вывод") : m_target;
    return QStringLiteral("не удалось записать ") + name + QStringLiteral(": ") + reason;
}

bool ExportJob::begin(const QString &target, QString *error)
{
    // Set before anything can fail, because failure() puts it in the message.
    m_target = target;
    const OutputTarget where = OutputTarget::of(target);
    if (where.kind() == OutputTarget::Kind::Folder) {
        *error = failure(QStringLiteral("это каталог"));
        return false;
    }
    m_written = where.path();
    if (where.isStream()) {
        if (!openStream(where, error))
            return false;
    } else if (!createTemporary(error)) {
        return false;
    }

    m_core->startMsCounter(0);
    if (m_format == ExportFormat::Template && m_streaming) {
        // Each step's records reach the reader at once.
        m_core->setBufferedOutput(true);
        // The core writes through m_file's descriptor, so m_file has to stay open as long as the
        // core's output does.
        if (!m_core->startOutputOn(m_file.handle(), where.displayName(), m_templateText)) {
            *error = failure(m_core->outputFile().startFailure());
            return false;
        }
        return true;
    }
    if (m_format == ExportFormat::Template) {
        m_core->setTelemetryFileName(m_temporary);
        // Nothing reads the file before it is whole, so it need not take a write per record.
        m_core->setBufferedOutput(true);
        m_core->startOutput(m_temporary, m_templateText);
        // startOutput() is not asked for a result here; whether the file is open tells if it
        // worked.
        if (!m_core->outputFile().isOpen()) {
            *error = failure(m_core->outputFile().startFailure());
            return false;
        }
        return true;
    }
    if (!m_streaming) {
        m_file.setFileName(m_temporary);
        // The exporters gather their own blocks; unbuffered, a failed write keeps the system's reason.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            *error = failure(m_file.errorString());
            return false;
        }
    }
    switch (m_format) {
    case ExportFormat::Csv:
        m_csv = std::make_unique<CsvExporter>(m_file, m_flight, m_startUtcMs, controllerColumns(), m_csvDialect);
        m_csv->writeHeader();
        m_core->setRecordObserver(m_csv.get());
        break;
    case ExportFormat::Jsonl:
        // JSON lines are made from the frames the exporter receives as a subscriber, not from
        // records.
        m_core->setRecordsKept(false);
        m_jsonl = std::make_unique<JsonlExporter>(m_file, m_startUtcMs);
        m_core->addSubscriber(m_jsonl.get());
        break;
    // Gpx and Kml, as Template has returned above. Points are only gathered while decoding; the
    // document is written by writeTrack() at the end.
    default:
        m_core->setRecordsKept(false);
        m_track = std::make_unique<TrackCollector>(m_flight, m_startUtcMs);
        m_core->addSubscriber(m_track.get());
        break;
    }
    return true;
}

void ExportJob::setSender(Sender sender)
{
    m_sender = sender;
    m_flight.setSender(sender);
}

bool ExportJob::controllerColumns()
{
    constexpr qint64 RecognitionMs = 60'000;
    // A chosen sender wins; only Auto looks into the recording, and any outcome but FrSkySensors
    // gets the extra columns.
    const Sender sender = m_sender == Sender::Auto ? CaptureSurvey::recognise(*m_reader, RecognitionMs) : m_sender;
    return sender != Sender::FrSkySensors;
}

bool ExportJob::openStream(const OutputTarget &where, QString *error)
{
    m_streaming = true;
    constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    bool opened = false;
    if (where.kind() == OutputTarget::Kind::StandardOutput) {
        opened = m_file.open(STDOUT_FILENO, mode);
    } else {
        m_file.setFileName(where.path());
        opened = m_file.open(mode);
    }
    if (!opened)
        *error = failure(m_file.errorString());
    return opened;
}

bool ExportJob::createTemporary(QString *error)
{
    // The same folder as the final file keeps both on one file system, as rename() cannot move a
    // file across two.
    const QString folder = QFileInfo(m_written).absolutePath();
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".dtelemetry-export-XXXXXX")));
    // The file has to outlive this local object; from here the destructor of ExportJob removes it.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        *error = failure(temporary.errorString());
        return false;
    }
    m_temporary = temporary.fileName();
    temporary.close();
    return true;
}

// The end is noticed only by trying to read past it: 10000 reads in steps of 4096 give true, true,
// then false after the last 1808, while exactly 4096 reads take a second, empty step. That last
// step does not flush a stream; finish() does.
bool ExportJob::step(int records)
{
    CaptureReader::Record record;
    for (int i = 0; i < records; ++i) {
        if (!m_reader->next(record))
            return false;
        // Moved before decoding, because both of the core's clocks read it while the chunk is
        // handled.
        m_clockMs = record.receivedMs;
        m_core->decodeChunk(record.bytes, record.receivedMs);
        m_bytesDone += record.bytes.size();
    }
    if (m_streaming)
        flushStream();
    return true;
}

void ExportJob::run()
{
    while (step(4096)) {
    }
}

bool ExportJob::finish(QString *error)
{
    if (!completeOutput(error))
        return false;
    if (m_streaming)
        return true;
    return commit(error);
}

bool ExportJob::writeTrack()
{
    const QString name = QFileInfo(m_sourcePath).completeBaseName();
    const QByteArray document = m_format == ExportFormat::Gpx ? GpxWriter::document(m_track->points(), name)
                                                              : KmlWriter::document(m_track->points(), name);
    // A short write counts as a failure too.
    return m_file.write(document) == document.size();
}

bool ExportJob::completeOutput(QString *error)
{
    if (m_format == ExportFormat::Template) {
        // Flushed before counting, so that records still in the buffer are included in the
        // verdict.
        m_core->flushOutput();
        const OutputFile &output = m_core->outputFile();
        const bool whole = output.recordsMissed() == 0;
        // Copied, since `output` refers into the core that is destroyed next.
        const QString reason = output.failureReason();
        m_core.reset(); // closes the file
        if (!whole)
            *error = failure(reason);
        return whole;
    }
    bool written = true;
    if (m_csv)
        written = m_csv->flush();
    else if (m_jsonl)
        written = m_jsonl->flush();
    else
        written = writeTrack();
    // flush() stands first so that it runs even when an exporter has already failed.
    written = m_file.flush() && written;
    // Taken before close(), which clears a Qt device's error text.
    const QString reason = m_file.errorString();
    m_file.close();
    if (!written || m_file.error() != QFileDevice::NoError)
        *error = failure(reason);
    return written && m_file.error() == QFileDevice::NoError;
}

bool ExportJob::commit(QString *error)
{
    // A replaced file keeps its permissions; a new one gets the usual rw-r--r--.
    const QFileInfo existing(m_written);
    const QFile::Permissions permissions =
        existing.exists() ? existing.permissions()
                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Done before the rename, so the file never appears under its final name with the temporary
    // file's narrower permissions.
    QFile::setPermissions(m_temporary, permissions);
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_written).constData()) != 0) {
        *error = failure(SystemMessage::text(errno));
        return false;
    }
    m_committed = true;
    return true;
}

// A track format matches no branch, having nothing to send until finish().
void ExportJob::flushStream()
{
    if (m_format == ExportFormat::Template)
        m_core->flushOutput();
    else if (m_csv)
        m_streamRefused = !m_csv->flush();
    else if (m_jsonl)
        m_streamRefused = !m_jsonl->flush();
}

bool ExportJob::streamFailed() const
{
    if (!m_streaming)
        return false;
    // The core is gone once completeOutput() has closed a template's output.
    if (m_format == ExportFormat::Template)
        return m_core && m_core->outputFile().isFailing();
    return m_streamRefused;
}
