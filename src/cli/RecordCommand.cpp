/*
 * Runs a live connection on the Qt event loop until something stops it. run calls prepare, which
 * builds the signal watcher, the session and the alarm monitor and connects them, then starts the
 * connection and the status timer and enters the loop. A signal leads to stop with 0, a reader
 * that ends unasked to stop with 1; stop closes the session and leaves the loop.
 */
#include "RecordCommand.h"

#include "AlarmSettingsFile.h"
#include "CliMessage.h"
#include "CliOptions.h"
#include "SignalWatcher.h"
#include "TemplateFile.h"
#include "alarmwatch/AlarmMonitor.h"
#include "core/DefaultTemplate.h"
#include "session/TelemetrySession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

void say(const QString &line)
{
    CliMessage::line(line);
}

} // namespace

RecordCommand::RecordCommand(const CliOptions &options) : m_options(options)
{
    m_statusTimer.setInterval(StatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &RecordCommand::showStatus);
}

RecordCommand::~RecordCommand() = default;

// On false the error is filled for run to print, and the session may not exist yet, so nothing may
// be started after it.
bool RecordCommand::prepare(QString *error)
{
    QString templateText = DefaultTemplate::outputText();
    if (!m_options.templateFile().isEmpty() &&
        !TemplateFile::read(m_options.templateFile(), &templateText, error))
        return false;
    AlarmSettings alarmSettings;
    QString warning;
    if (!AlarmSettingsFile::read(m_options.alarmSettingsFile(), &alarmSettings, &warning, error))
        return false;
    if (!warning.isEmpty())
        say(QStringLiteral("dtelemetry-cli: ") + warning);
    const QString folder = QDir(m_options.folder()).absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("не удалось создать каталог ") + folder;
        return false;
    }
    if (!QFileInfo(folder).isWritable()) {
        *error = QStringLiteral("нет права записи в каталог ") + folder;
        return false;
    }
    // Before the reader thread starts, so that it inherits the blocked signals.
    m_signals = std::make_unique<SignalWatcher>(std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP});
    // Called from the event loop and not from a signal handler, so stop is free to close files and
    // print.
    connect(m_signals.get(), &SignalWatcher::received, this, [this] { stop(0); });

    m_session = std::make_unique<TelemetrySession>(m_view);
    m_session->flight().setSender(m_options.sender());
    // The return type is spelled out because the lambda would otherwise return a copy of the line.
    m_view.setRecordLine([this]() -> const QString & { return m_session->core().outputLine(); });
    m_session->setTemplateText(templateText);
    m_session->setOutputFileName(QDir(folder).filePath(QStringLiteral("telemetry.csv")));
    m_session->setCaptureFolder(folder);
    // Its own timer ticks it; the status line is too slow for the alarms.
    m_alarms = std::make_unique<AlarmMonitor>(*m_session);
    m_alarms->setSettings(alarmSettings);
    connect(m_alarms.get(), &AlarmMonitor::journalFileFailed, this,
            [](const QString &reason) { say(QStringLiteral("dtelemetry-cli: ") + reason); });
    connect(m_session.get(), &TelemetrySession::connectionStateChanged, this, [this](const QString &text) {
        m_state = text;
        say(text);
    });
    connect(m_session.get(), &TelemetrySession::outputStarted, this, [this] { m_started = true; });
    // A reader that ends by itself never opened the port; once open it keeps retrying.
    connect(m_session.get(), &TelemetrySession::readerFinished, this, [this] {
        if (!m_stopping)
            stop(1);
    });
    return true;
}

int RecordCommand::run()
{
    QString error;
    if (!prepare(&error)) {
        say(QStringLiteral("dtelemetry-cli: ") + error);
        return 1;
    }
    // A failure here returns before the event loop is entered, so stop has no part in it.
    if (!m_session->startConnection(m_options.target(), &error)) {
        say(QStringLiteral("dtelemetry-cli: не удалось запустить поток чтения: ") + error);
        return 1;
    }
    say(QStringLiteral("файл записи: ") + m_session->outputFileName());
    m_statusTimer.start();
    QCoreApplication::exec();
    return m_exitCode;
}

void RecordCommand::stop(int exitCode)
{
    if (m_stopping)
        return;
    // Set before the close below: if that makes the reader finish, the handler in prepare must not
    // ask for exit code 1. The first call decides the code, and later ones do nothing.
    m_stopping = true;
    m_exitCode = exitCode;
    m_statusTimer.stop();
    // Carries out everything the reader read, then closes the port and the capture.
    m_session->close();
    // A last status regardless of what was shown before, but only if the output was ever started.
    if (m_started)
        say(statusText());
    QCoreApplication::exit(exitCode);
}

void RecordCommand::showStatus()
{
    const QString text = statusText();
    // An unchanged text is not repeated, so an idle link does not fill the terminal with equal
    // lines.
    if (text == m_shownStatus)
        return;
    m_shownStatus = text;
    say(text);
}

QString RecordCommand::statusText()
{
    TelemetryCore &core = m_session->core();
    // The counts are always given, the other parts only when they apply: for instance 12 records,
    // 340 hub frames and 5120 bytes in the file, with no word of stream errors while there are
    // none. A negative frame count is shown as 0.
    QString text = QStringLiteral("записей: %1, кадров хаба: %2")
                       .arg(core.records().recordCount())
                       .arg(std::max(0, core.decoder().hub().HubFrameCount()));
    if (core.outputFile().isOpen())
        text += QStringLiteral(", в файле записи %1 байт").arg(core.outputFile().fileSize());
    if (m_view.streamErrors() > 0)
        text += QStringLiteral(", ошибок в потоке: %1").arg(m_view.streamErrors());
    return text;
}
