#pragma once

#include "RawPace.h"
#include "RawTiming.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

// Reads a capture back as the reads it was made of, for a replay through the
// decoder.
//
// Which files are read: a file that starts with the .dtlog magic is a capture
// (a wrong version is an error); a file without it is raw bytes when its name
// ends in .bin or Format::Raw is asked for, and an error otherwise. Raw bytes
// come as reads of 10 bytes, each stamped when its last byte would have
// arrived at the pace given, else at the pace of the sender's clock in the
// stream, else at 960 bytes/s (rawPace() says which).
//
// The file is read through a buffer of a few hundred kB, twice: once on
// opening, to check it and sum it up, and again as next() plays it; a stream
// (a FIFO, a pipe) is copied to a temporary file on the first pass. The
// signature is checked from the first bytes, so a file of neither format is
// refused without reading the rest. A read longer than the buffer comes as
// several records with the same time.
//
// It is checked on opening: errors() says why
// nothing can be read (unreadable, wrong magic or version); anything wrong
// further on is a warning, and every whole record before it is still read. A
// cut tail, a cut header, a record length past the end of the file and a
// garbled number all stop there; time going backwards is only reported and
// the records play in file order. Every message names the file and the byte
// offset.
class CaptureReader
{
public:
    enum class Format { Detect, Raw };

    struct Record
    {
        // ms since the start of the capture
        qint64 receivedMs = 0;
        // points into the reader's buffer, until the next call of next() or rewind()
        QByteArrayView bytes;
    };

    struct Gap
    {
        qint64 afterMs = 0; // the time of the record before the silence
        qint64 lengthMs = 0;
    };

    struct Summary
    {
        qint64 durationMs = 0; // the latest receive time
        qint64 bytes = 0;
        qint64 records = 0;
        qint64 gapCount = 0; // silences longer than GapMs
        QList<Gap> gaps;     // the first MaxGaps of them
        qint64 backwardSteps = 0;
    };

    static constexpr int RawChunkBytes = 10;
    static constexpr int RawBytesPerSecond = 960;
    static constexpr qint64 GapMs = 1000;
    // Past this many, steps back in time are only counted.
    static constexpr int MaxBackwardWarnings = 10;
    // Past this many, silences are only counted.
    static constexpr int MaxGaps = 100;
    static constexpr qsizetype BufferBytes = 256 * 1024;
    // A longer port name is cut: the writer's are a path.
    static constexpr qsizetype MaxPortNameBytes = 4096;

    explicit CaptureReader(const QString &path, Format format = Format::Detect, const RawTiming &timing = {});
    // Reads `content` as if it were a file called `name`; the name decides
    // raw files and appears in the messages.
    CaptureReader(const QByteArray &content, const QString &name, Format format = Format::Detect,
                  const RawTiming &timing = {});
    // Reads an open device, a file or a stream, as a file called `name`.
    CaptureReader(std::unique_ptr<QIODevice> device, const QString &name, Format format = Format::Detect,
                  const RawTiming &timing = {});
    ~CaptureReader();
    CaptureReader(const CaptureReader &) = delete;
    // A reader of nothing that says why: a file refused before it became a capture.
    static std::unique_ptr<CaptureReader> refused(const QString &name, const QString &error);
    CaptureReader &operator=(const CaptureReader &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    const QString &errorText() const { return m_error; }
    const QStringList &warnings() const { return m_warnings; }
    // What was wrong in the file the content was made of, among the reader's own.
    void addWarnings(const QStringList &warnings) { m_warnings << warnings; }
    // Where the file stops being whole records (a cut, a length past the end,
    // a garbled number), or -1; its warning, naming the file and offset.
    qint64 damageOffset() const { return m_damageOffset; }
    // True when the header is whole and the damage is in the records after it.
    bool isCutInRecords() const { return m_damageOffset >= 0 && m_firstRecord > 0; }
    const QString &damageText() const { return m_damageText; }

    bool isRaw() const { return m_raw; }
    // Empty and 0 for raw bytes, and for a header cut before them. The start
    // is kept within CaptureFormat's range.
    const QString &portName() const { return m_portName; }
    qint64 startUtcMs() const { return m_startUtcMs; }
    const Summary &summary() const { return m_summary; }
    // For raw bytes: how they are timed; and what the user said about it.
    const RawPace &rawPace() const { return m_pace; }
    const RawTiming &rawTiming() const { return m_timing; }

    // The next record in file order; false at the end.
    bool next(Record &record);
    void rewind();

private:
    void load(Format format);
    bool spoolStream(const QByteArray &first);
    bool fill(qint64 offset, qsizetype need);
    void readFailed();
    bool readHeader();
    void scanRecords();
    void scanRaw();
    void backwardStep(qint64 offset, qint64 stepMs);
    void warn(qint64 offset, const QString &text);
    void damage(qint64 offset, const QString &text);
    QString at(qint64 offset) const;
    bool rawRecord(qint64 offset, Record &record);

    QString m_name;
    std::unique_ptr<QIODevice> m_device;
    qint64 m_size = 0;
    // The bytes of the file from m_bufferOffset on.
    QByteArray m_buffer;
    qint64 m_bufferOffset = 0;
    QString m_error;
    QStringList m_warnings;
    qint64 m_damageOffset = -1;
    QString m_damageText;
    bool m_raw = false;
    QString m_portName;
    qint64 m_startUtcMs = 0;
    Summary m_summary;
    RawTiming m_timing;
    RawPace m_pace;

    qint64 m_firstRecord = 0;
    // Where the whole records end; next() trusts everything before it.
    qint64 m_recordsEnd = 0;
    qint64 m_position = 0;
    qint64 m_timeMs = 0;
    // What is left of a read longer than the buffer, and its time.
    quint64 m_pieceLeft = 0;
    qint64 m_pieceMs = 0;
};
