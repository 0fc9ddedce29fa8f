#pragma once

#include "ConsoleView.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class AlarmMonitor;
class CliOptions;
class SignalWatcher;
class TelemetrySession;

// dtelemetry-cli record: the live connection without a window. The output
// file and the capture go to the folder, the alarm journal beside the
// capture as the window writes it; a status line comes at most once a
// second; SIGINT, SIGTERM or SIGHUP (the terminal gone) ends the connection
// cleanly, every byte read decoded and written.
class RecordCommand : public QObject
{
    Q_OBJECT
public:
    static constexpr int StatusIntervalMs = 1000;

    explicit RecordCommand(const CliOptions &options);
    ~RecordCommand() override;

    // The exit code, once the event loop is done.
    int run();

private:
    bool prepare(QString *error);
    void stop(int exitCode);
    void showStatus();
    QString statusText();

    const CliOptions &m_options;
    ConsoleView m_view;
    std::unique_ptr<SignalWatcher> m_signals;
    std::unique_ptr<TelemetrySession> m_session;
    // After the session, so that it goes first and leaves the session's subscribers.
    std::unique_ptr<AlarmMonitor> m_alarms;
    QTimer m_statusTimer;
    QString m_shownStatus;
    QString m_state;
    bool m_started = false;
    bool m_stopping = false;
    int m_exitCode = 0;
};
