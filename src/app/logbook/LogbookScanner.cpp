/*
 * Runs scan jobs one at a time on a worker thread, which opens its own database and posts progress
 * and the outcome back to the scanner's thread as queued calls. m_thread marks a running scan and
 * m_next holds the job that waits; the worker touches neither, as it works on a copy of the job.
 * The stop flag is shared with the worker and is set when the scanner is destroyed.
 */
#include "app/logbook/LogbookScanner.h"

#include "logbookdb/LogbookDatabase.h"

#include <QPointer>
#include <QThread>

LogbookScanner::LogbookScanner(QObject *parent) : QObject(parent) {}

LogbookScanner::~LogbookScanner()
{
    m_stop->store(true);
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void LogbookScanner::scan(const QString &databasePath, bool writable, const QStringList &folders,
                          const AlarmSettings &alarms, const QStringList &skipped)
{
    // Only one job waits: a newer request replaces one that has not started.
    m_next = std::make_unique<Job>(Job{databasePath, writable, folders, alarms, skipped});
    if (!m_thread)
        start();
}

void LogbookScanner::start()
{
    const Job job = *m_next;
    m_next.reset();
    QPointer<LogbookScanner> self(this);
    const std::shared_ptr<std::atomic<bool>> stop = m_stop;
    m_thread = QThread::create([job, self, stop] {
        LogbookScan::Outcome outcome;
        LogbookDatabase database;
        if (!database.openBeside(job.path, job.writable)) {
            outcome.error = database.errorText();
        } else {
            outcome = LogbookScan(database, job.alarms).scan(job.folders, [&](int done, int total, const QString &) {
                QMetaObject::invokeMethod(self, [self, done, total] {
                    if (self)
                        emit self->progress(done, total);
                });
                return !stop->load();
            }, job.skipped);
        }
        QMetaObject::invokeMethod(self, [self, outcome] {
            if (self)
                self->done(outcome);
        });
    });
    m_thread->setObjectName(QStringLiteral("logbookScan"));
    m_thread->start(QThread::LowPriority);
}

void LogbookScanner::done(const LogbookScan::Outcome &outcome)
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // m_thread is already null, so a slot may call scan() and start at once; m_next is then empty
    // and the check below starts nothing more.
    emit finished(outcome);
    if (m_next && !m_stop->load())
        start();
}
