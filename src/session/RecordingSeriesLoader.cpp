/*
 * Reads a recording and decodes it on a worker thread, then hands progress and the result back to
 * this object's thread through queued calls. Both start and stop raise a generation number, and a
 * queued call carries the number its run began with, so a call left over from an earlier run is
 * ignored on arrival. The worker uses only its own copy of that number, so the counter needs no
 * lock.
 */
#include "RecordingSeriesLoader.h"

#include "capture/CaptureReader.h"
#include "radiolog/RecordingFile.h"

RecordingSeriesLoader::RecordingSeriesLoader(QObject *parent) : QObject(parent) {}

RecordingSeriesLoader::~RecordingSeriesLoader()
{
    stop();
}

void RecordingSeriesLoader::start(const QString &path, const RawTiming &timing, Sender sender)
{
    stop();
    const quint64 generation = ++m_generation;
    m_worker = std::jthread([this, path, timing, sender, generation](std::stop_token stop) {
        // A reader of its own: the replay reads the same file meanwhile.
        const std::unique_ptr<CaptureReader> reader = RecordingFile::open(path, CaptureReader::Format::Detect, timing);
        std::unique_ptr<RecordingSeries> series;
        if (reader->isValid()) {
            series = RecordingSeries::load(*reader, sender, stop, [this, generation](int percent) {
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, percent] {
                        if (generation == m_generation)
                            emit progress(percent);
                    },
                    Qt::QueuedConnection);
            });
        }
        if (stop.stop_requested())
            return;
        // An unreadable recording leaves the series null, and that null is delivered too.
        std::shared_ptr<RecordingSeries> shared(std::move(series));
        QMetaObject::invokeMethod(
            this, [this, generation, shared] { finish(generation, shared); }, Qt::QueuedConnection);
    });
}

void RecordingSeriesLoader::stop()
{
    ++m_generation; // whatever it has posted is dropped
    // The worker holds this, so it is joined before the object can go.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void RecordingSeriesLoader::finish(quint64 generation, std::shared_ptr<RecordingSeries> series)
{
    if (generation != m_generation)
        return;
    emit loaded(std::move(series));
}
