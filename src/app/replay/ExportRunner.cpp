/*
 * Decodes a recording into an export file in slices on the calling thread, so that a progress
 * dialog can repaint and take a cancel between them. The reader is checked, then handed over to
 * the job, which must begin, be stepped until it has no more, and finish. A failure at opening,
 * beginning or finishing comes back as its error text.
 */
#include "app/replay/ExportRunner.h"

#include "export/ExportJob.h"
#include "radiolog/RecordingFile.h"

#include <QProgressDialog>

namespace {

constexpr int RecordsPerStep = 2048;

} // namespace

QString ExportRunner::run(QWidget *parent, const QString &source, const QString &target,
                          const QString &templateText, const RawTiming &timing, Sender sender,
                          CsvDialect dialect)
{
    std::unique_ptr<CaptureReader> reader = RecordingFile::open(source, CaptureReader::Format::Detect, timing);
    if (!reader->isValid())
        return reader->errorText();
    // A capture still being written may end inside a record; what is whole is exported.
    ExportJob job(std::move(reader), source, ExportFormat::fromFileName(target), templateText);
    job.setSender(sender);
    job.setCsvDialect(dialect);
    QString error;
    if (!job.begin(target, &error))
        return error;
    QProgressDialog progress(QStringLiteral("Экспорт записи…"), QStringLiteral("Отмена"), 0, 1000, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ShowAfterMs);
    // At least 1, as it divides below. Progress is in thousandths: 512 of 2048 bytes sets 250.
    const qint64 total = qMax<qint64>(1, job.bytesTotal());
    while (job.step(RecordsPerStep)) {
        // For a window-modal dialog setValue also handles pending events; without it a press on
        // the cancel button would not be seen by the check that follows.
        progress.setValue(int(job.bytesDone() * 1000 / total));
        if (progress.wasCanceled())
            return {};
    }
    progress.setValue(progress.maximum());
    return job.finish(&error) ? QString() : error;
}
