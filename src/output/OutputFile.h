#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

// The output file of a connection. A connection start never destroys an
// earlier recording: a non-empty file of the same name is first kept under a
// timestamped name.
class OutputFile
{
public:
    OutputFile();
    ~OutputFile();

    // Output start step: closes the open file, keeps or replaces an existing
    // one, creates the new empty file. Returns the log lines it has to say.
    QStringList start(const QString &fileName, const QDateTime &now);
    void close();

    bool isOpen() const;
    QString fileName() const;

    // Appends one text in a single write. Returns a log line for the first
    // failure of the connection, an empty text otherwise.
    QString append(const QString &text);

    // True when `path` names the open file itself (same device and inode),
    // whatever the spelling of the name.
    bool isSameFile(const QString &path) const;

private:
    std::unique_ptr<QFile> m_file;
    bool m_failureLogged = false;
};
