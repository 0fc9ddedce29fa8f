#include "ExportJob.h"

#include "CaptureSurvey.h"
#include "CsvExporter.h"
#include "GpxWriter.h"
#include "JsonlExporter.h"
#include "KmlWriter.h"
#include "TrackCollector.h"
#include "base/SystemMessage.h"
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

int utcOffsetSeconds(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
}

} // namespace

ExportJob::ExportJob(std::unique_ptr<CaptureReader> reader, const QString &sourcePath,
                     ExportFormat::Kind format, const QString &templateText)
    : m_reader(std::move(reader)), m_sourcePath(sourcePath), m_format(format), m_templateText(templateText),
      m_startUtcMs(RecordingStart::utcMs(*m_reader, sourcePath)),
      m_core(std::make_unique<BatchCore>(m_view, [this] { return m_clockMs; }))
{
    m_core->setLocalClock(LocalClock([this] { return m_startUtcMs + m_clockMs; }, &utcOffsetSeconds));
    m_core->addSubscriber(&m_flight);
    // Each record is written once, as it is presented.
    m_core->setRecordHistoryKept(false);
}

ExportJob::~ExportJob()
{
    m_core.reset();
    m_file.close();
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
    m_target = target;
    const QFileInfo info(target);
    if (target != StandardOutput && info.isDir()) {
        *error = failure(QStringLiteral("это каталог"));
        return false;
    }
    const QString folder = target == StandardOutput ? QDir::tempPath() : info.absolutePath();
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".dtelemetry-export-XXXXXX")));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        *error = failure(temporary.errorString());
        return false;
    }
    m_temporary = temporary.fileName();
    temporary.close();

    m_core->startMsCounter(0);
    if (m_format == ExportFormat::Template) {
        m_core->setTelemetryFileName(m_temporary);
        // Nothing reads the file before it is whole, so it need not take a write per record.
        m_core->setBufferedOutput(true);
        m_core->startOutput(m_temporary, m_templateText);
        if (!m_core->outputFile().isOpen()) {
            *error = failure(m_core->outputFile().startFailure());
            return false;
        }
        return true;
    }
    m_file.setFileName(m_temporary);
    // The exporters gather their own blocks; unbuffered, a failed write keeps the system's reason.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = failure(m_file.errorString());
        return false;
    }
    switch (m_format) {
    case ExportFormat::Csv:
        m_csv = std::make_unique<CsvExporter>(m_file, m_flight, m_startUtcMs, controllerColumns(), m_csvDialect);
        m_csv->writeHeader();
        m_core->setRecordObserver(m_csv.get());
        break;
    case ExportFormat::Jsonl:
        m_core->setRecordsKept(false);
        m_jsonl = std::make_unique<JsonlExporter>(m_file, m_startUtcMs);
        m_core->addSubscriber(m_jsonl.get());
        break;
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
    const Sender sender = m_sender == Sender::Auto ? CaptureSurvey::recognise(*m_reader, RecognitionMs) : m_sender;
    return sender != Sender::FrSkySensors;
}

bool ExportJob::step(int records)
{
    CaptureReader::Record record;
    for (int i = 0; i < records; ++i) {
        if (!m_reader->next(record))
            return false;
        m_clockMs = record.receivedMs;
        m_core->decodeChunk(record.bytes, record.receivedMs);
        m_bytesDone += record.bytes.size();
    }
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
    if (m_target == StandardOutput)
        return copyToStandardOutput(error);
    return commit(error);
}

bool ExportJob::writeTrack()
{
    const QString name = QFileInfo(m_sourcePath).completeBaseName();
    const QByteArray document = m_format == ExportFormat::Gpx ? GpxWriter::document(m_track->points(), name)
                                                              : KmlWriter::document(m_track->points(), name);
    return m_file.write(document) == document.size();
}

bool ExportJob::completeOutput(QString *error)
{
    if (m_format == ExportFormat::Template) {
        m_core->flushOutput();
        const OutputFile &output = m_core->outputFile();
        const bool whole = output.recordsMissed() == 0;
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
    written = m_file.flush() && written;
    const QString reason = m_file.errorString();
    m_file.close();
    if (!written || m_file.error() != QFileDevice::NoError)
        *error = failure(reason);
    return written && m_file.error() == QFileDevice::NoError;
}

bool ExportJob::commit(QString *error)
{
    // A replaced file keeps its permissions; a new one gets the usual rw-r--r--.
    const QFileInfo existing(m_target);
    const QFile::Permissions permissions =
        existing.exists() ? existing.permissions()
                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(m_temporary, permissions);
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        *error = failure(SystemMessage::text(errno));
        return false;
    }
    m_committed = true;
    return true;
}

bool ExportJob::copyToStandardOutput(QString *error)
{
    QFile source(m_temporary);
    QFile out;
    if (!source.open(QIODevice::ReadOnly) || !out.open(STDOUT_FILENO, QIODevice::WriteOnly)) {
        *error = failure(source.isOpen() ? out.errorString() : source.errorString());
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (out.write(block) != block.size()) {
            *error = failure(out.errorString());
            return false;
        }
    }
    if (!out.flush()) {
        *error = failure(out.errorString());
        return false;
    }
    return true;
}
