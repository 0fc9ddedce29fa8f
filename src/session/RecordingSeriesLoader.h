#pragma once

#include "RecordingSeries.h"
#include "capture/RawTiming.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

// Decodes a whole recording for the plots on a thread of its own, so a long
// recording does not hold the window while it opens. A new start or a stop
// drops the work under way; what it had made is never delivered.
class RecordingSeriesLoader : public QObject
{
    Q_OBJECT
public:
    explicit RecordingSeriesLoader(QObject *parent = nullptr);
    // Stops and waits: at most one record's decoding.
    ~RecordingSeriesLoader() override;

    void start(const QString &path, const RawTiming &timing = {}, Sender sender = Sender::Auto);
    void stop();

signals:
    void progress(int percent);
    // Null when the recording could not be read.
    void loaded(std::shared_ptr<RecordingSeries> series);

private:
    void finish(quint64 generation, std::shared_ptr<RecordingSeries> series);

    std::jthread m_worker;
    quint64 m_generation = 0;
};
