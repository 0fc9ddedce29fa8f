#pragma once

#include <QString>
#include <QStringList>

// The program's command line: --help, --version, --port PATH and a recording
// to replay. It is read after QApplication has taken out Qt's own options
// (-platform, -style, …); main also reads it once before, so that --help and
// --version answer where no display can be opened.
class CommandLine
{
public:
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    // `arguments` starts with the program's name, as QCoreApplication::arguments().
    static CommandLine parse(const QStringList &arguments);
    static QString helpText();

    Action action() const { return m_action; }
    // The port to start with; empty when none was given.
    const QString &port() const { return m_port; }
    // The recording to replay at start, as an absolute path; empty when none was given.
    const QString &recording() const { return m_recording; }
    // What was wrong, for Action::Fail.
    const QString &errorText() const { return m_errorText; }

private:
    // Why `path` cannot be a recording to replay; empty when it can.
    static QString recordingError(const QString &path);

    Action m_action = Action::Run;
    QString m_port;
    QString m_recording;
    QString m_errorText;
};
