#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The output file of a connection. A connection start never destroys an
// earlier recording: a non-empty file of the same name is first kept under a
// name stamped with its own connection: the start this object gave it, or
// for a file from before (another connection, another run) its last write.
class OutputFile
{
public:
    OutputFile();
    ~OutputFile();

    // Output start step: closes the open file, keeps or replaces an existing
    // one, creates the new empty file. Returns the log lines it has to say.
    QStringList start(const QString &fileName, const QDateTime &now);
    // The same onto a descriptor already open for writing (standard output,
    // a device, a FIFO): nothing is kept or created; the descriptor stays open.
    // Returns false with startFailure() set when it cannot be used.
    bool startOn(int descriptor);
    void close();

    bool isOpen() const;
    QString fileName() const;

    // Appends one text in a single write. `nowMs` is a monotonic time in
    // milliseconds; it paces the retries while writing fails. A text that
    // could not be written whole is cut back off the file and counted as
    // missed. Returns a log line at the start of a failure streak and when
    // writing resumes after one, an empty text otherwise.
    QString append(const QString &text, qint64 nowMs);
    // The same at the time of the system's monotonic clock.
    QString append(const QString &text);

    // Buffered writing, for a file being decoded rather than a live port: the
    // texts are gathered and written together once BufferLimitBytes are
    // held, at flush() and when the file closes. A failed write is cut back
    // to the last whole text that reached the file, and the texts after it are
    // missed. While writing fails each text is tried alone, as unbuffered.
    // Off by default: a live port writes every text at once, so that a killed
    // program loses nothing complete. Switching it off writes what is held.
    void setBuffered(bool buffered);
    bool isBuffered() const { return m_buffered; }
    // Writes what is held; returns a log line as append() does.
    QString flush(qint64 nowMs);
    QString flush();
    // Bytes held, not yet written.
    qint64 bufferedBytes() const { return qint64(m_buffer.size()); }
    static constexpr qint64 BufferLimitBytes = 64 * 1024;

    // True when `path` names the open file itself (same device and inode),
    // whatever the spelling of the name.
    bool isSameFile(const QString &path) const;

    // The state of the connection's file, for a status indicator; a new
    // connection starts it afresh.
    qint64 recordsWritten() const { return m_state.recordsWritten; }
    // Only whole records are ever left in the file.
    qint64 fileSize() const { return m_state.fileSize; }
    bool isFailing() const { return m_state.failing; }
    // The system's text for the latest failure; empty while writing works.
    const QString &failureReason() const { return m_state.failureReason; }
    qint64 recordsMissedInStreak() const { return m_state.missedInStreak; }
    // Why the last start left no file open; empty when it opened one or had no name.
    const QString &startFailure() const { return m_state.startFailure; }
    qint64 recordsMissed() const { return m_state.missedTotal; }

    // While writing fails, a record is tried at most this often; the ones in
    // between are missed without a try.
    static constexpr qint64 RetryIntervalMs = 5000;

private:
    struct State
    {
        qint64 recordsWritten = 0;
        qint64 fileSize = 0;
        bool failing = false;
        QString failureReason;
        qint64 lastTryMs = 0;
        qint64 missedInStreak = 0;
        qint64 missedTotal = 0;
        QString startFailure;
    };

    QString written(qint64 texts, qint64 bytes);
    QString failed(int errorCode, qint64 nowMs, qint64 missed = 1);
    QString writeHeld(qint64 nowMs);
    void countMissed(qint64 texts = 1);
    void cutBack();
    QDateTime keptStamp(const QString &fileName, const QDateTime &now) const;

    std::unique_ptr<QFile> m_file;
    QDateTime m_startedAt;
    State m_state;
    bool m_buffered = false;
    // Held texts' UTF-16LE bytes, and where each text ends in them.
    std::vector<char> m_buffer;
    std::vector<qsizetype> m_textEnds;
};
