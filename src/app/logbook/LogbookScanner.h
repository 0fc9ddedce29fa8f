#pragma once

#include "alarms/AlarmSettings.h"
#include "logbookdb/LogbookScan.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// Runs a LogbookScan on a thread of its own, through its own connection to
// the logbook, so the window never waits on a capture being decoded. A scan
// asked for while one runs follows it.
class LogbookScanner : public QObject
{
    Q_OBJECT
public:
    explicit LogbookScanner(QObject *parent = nullptr);
    // Stops the scan after the capture it is on, and waits for it.
    ~LogbookScanner() override;

    // `skipped`: a capture still being written.
    void scan(const QString &databasePath, bool writable, const QStringList &folders, const AlarmSettings &alarms,
              const QStringList &skipped = {});
    bool isScanning() const { return m_thread != nullptr; }

signals:
    void progress(int done, int total);
    void finished(const LogbookScan::Outcome &outcome);

private:
    void start();
    void done(const LogbookScan::Outcome &outcome);

    struct Job
    {
        QString path;
        bool writable = false;
        QStringList folders;
        AlarmSettings alarms;
        QStringList skipped;
    };
    QThread *m_thread = nullptr;
    std::unique_ptr<Job> m_next;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};
