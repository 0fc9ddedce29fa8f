#pragma once

#include "CsvDialect.h"
#include "ExportFormat.h"
#include "base/SystemFile.h"
#include "capture/CaptureReader.h"
#include "core/SilentView.h"
#include "flight/FlightState.h"

#include <QFile>
#include <QString>

#include <memory>

class CsvExporter;
class JsonlExporter;
class BatchCore;
class OutputTarget;
class TrackCollector;

// One recording decoded into one export file, through a core of its own with
// a flight state beside it, as a replay would decode it. A file is written
// under a temporary name beside the target and put in its place only when
// whole, so a failure leaves the target as it was; standard output and
// special files get the export as it is decoded, each step's part at once
// (OutputTarget). Work goes in steps, so a window can show progress between
// them.
class ExportJob
{
public:
    // Names standard output as the target.
    static inline const QString StandardOutput = QStringLiteral("-");

    // The reader's recording was read from `sourcePath`, which names it.
    ExportJob(std::unique_ptr<CaptureReader> reader, const QString &sourcePath, ExportFormat::Kind format,
              const QString &templateText);
    ~ExportJob();
    ExportJob(const ExportJob &) = delete;
    ExportJob &operator=(const ExportJob &) = delete;

    const CaptureReader &reader() const { return *m_reader; }
    // Before begin(): whose conventions the frames follow. A csv gets the
    // controllers' own columns when the sender is one, chosen or recognised
    // in the recording's first minute.
    void setSender(Sender sender);
    // How a csv export is written; before begin().
    void setCsvDialect(CsvDialect dialect) { m_csvDialect = dialect; }
    // Creates the temporary file; false with a message naming the target.
    bool begin(const QString &target, QString *error);
    // Decodes up to `records` more reads; false once all are decoded.
    bool step(int records);
    qint64 bytesDone() const { return m_bytesDone; }
    qint64 bytesTotal() const { return m_reader->summary().bytes; }
    // Completes the file and puts it in place; false with a message.
    bool finish(QString *error);
    // A stream that no longer takes the export (a reader gone, a full disk).
    bool streamFailed() const;

    // Decodes what is left at once.
    void run();
    const SilentView &view() const { return m_view; }

private:
    bool controllerColumns();
    bool writeTrack();
    bool completeOutput(QString *error);
    bool commit(QString *error);
    bool openStream(const OutputTarget &where, QString *error);
    bool createTemporary(QString *error);
    void flushStream();
    QString failure(const QString &reason) const;

    std::unique_ptr<CaptureReader> m_reader;
    const QString m_sourcePath;
    const ExportFormat::Kind m_format;
    const QString m_templateText;
    const qint64 m_startUtcMs;
    Sender m_sender = Sender::Auto;
    CsvDialect m_csvDialect;

    SilentView m_view;
    qint64 m_clockMs = 0;
    FlightState m_flight;
    std::unique_ptr<BatchCore> m_core;
    std::unique_ptr<CsvExporter> m_csv;
    std::unique_ptr<JsonlExporter> m_jsonl;
    std::unique_ptr<TrackCollector> m_track;

    QString m_target;
    // The file opened or replaced: the end of the target's symlinks.
    QString m_written;
    bool m_streaming = false;
    bool m_streamRefused = false;
    QString m_temporary;
    SystemFile m_file;
    qint64 m_bytesDone = 0;
    bool m_committed = false;
};
