#pragma once

#include <QString>
#include <QStringList>

// The program's command line: --help, --version and --port PATH. It is read
// after QApplication has taken out Qt's own options (-platform, -style, …).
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
    // What was wrong, for Action::Fail.
    const QString &errorText() const { return m_errorText; }

private:
    Action m_action = Action::Run;
    QString m_port;
    QString m_errorText;
};
