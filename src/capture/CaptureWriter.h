#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Writes a connection's received bytes to a .dtlog capture, one record per
// read. Runs on the serial reader's thread: no event loop, not shared.
//
// Records are kept in memory and written when a second of the caller's
// monotonic time has passed since the last write, when 64 KiB have gathered,
// and on close; so a killed program loses at most the last second. The
// reader thread should call flushIfDue() on its idle wake-ups too, or a
// silent port would hold its last second back.
//
// The first write failure (a full disk included) is returned once as a log
// line. While writing fails, reads are missed and counted, and every
// RetryIntervalMs one is tried again, after what the failed write left; the
// first try that goes through returns a line with the count and writing goes
// on. So the file holds whole records, and at most one cut record at its end
// when writing never resumed, which the reader tolerates. Nothing here throws.
class CaptureWriter
{
public:
    static constexpr qint64 FlushIntervalMs = 1000;
    static constexpr qsizetype FlushBytes = 64 * 1024;
    static constexpr qint64 RetryIntervalMs = 5000;

    CaptureWriter() = default;
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    // <folder>/telemetry_2026-12-16_14-03-22.dtlog from `start` in its own
    // time zone; counter 2 and up adds _2, _3 ...
    static QString fileNameFor(const QString &folder, const QDateTime &start, int counter = 1);

    // Creates fileNameFor(folder, start) or, when taken, the first free
    // name with a counter; an existing file is never opened.
    bool create(const QString &folder, const QString &portName, const QDateTime &start,
                qint64 startMonotonicMs);
    // Creates `path`; an existing regular file is refused, a device is opened.
    bool open(const QString &path, const QString &portName, qint64 startUtcMs, qint64 startMonotonicMs);

    // Adds one read, stamped when it was received. An empty read has nothing
    // to replay and is left out. Returns the failure line the first time
    // writing fails and the resumption line when it works again, an empty
    // text otherwise.
    QString append(QByteArrayView bytes, qint64 monotonicMs);
    // Writes what is kept when a second has passed since the last write.
    QString flushIfDue(qint64 monotonicMs);
    // Writes what is kept and closes the file.
    QString close();
    // Closes without writing what is kept, and removes the file when this
    // writer created it; true when it was removed.
    bool discard();

    bool isOpen() const { return m_fd >= 0; }
    bool hasFailed() const { return m_failed; }
    const QString &fileName() const { return m_fileName; }
    // Why opening or writing failed; empty while all is well.
    const QString &failureText() const { return m_failureText; }
    // Bytes handed to the file so far, header included.
    qint64 bytesWritten() const { return m_bytesWritten; }
    // Non-empty reads taken into the file, written or still kept.
    qint64 readCount() const { return m_reads; }
    // Reads left out since writing started to fail.
    qint64 readsMissedInStreak() const { return m_missedInStreak; }

private:
    void startFile(int fd, const QString &path, const QString &portName, qint64 startUtcMs,
                   qint64 startMonotonicMs);
    void encode(QByteArrayView bytes, qint64 deltaMs);
    QString flush(qint64 monotonicMs);
    bool retryDue(qint64 monotonicMs) const;
    QString resumed();
    QString fail(const QString &what, int errorCode);

    int m_fd = -1;
    QString m_fileName;
    QByteArray m_buffer;
    qint64 m_lastRecordMs = 0;
    qint64 m_lastFlushMs = 0;
    qint64 m_bytesWritten = 0;
    bool m_failed = false;
    bool m_created = false;
    qint64 m_lastTryMs = 0;
    qint64 m_reads = 0;
    qint64 m_missedInStreak = 0;
    QString m_failureText;
};
