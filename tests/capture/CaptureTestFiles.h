#pragma once

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

// Stamped reads and the files they make, shared by the capture tests.
namespace CaptureTestFiles {

// A read: ms since the start of the capture and its bytes.
struct Chunk
{
    qint64 ms = 0;
    QByteArray bytes;
};
using Chunks = QList<Chunk>;

const QString Port = QStringLiteral("ttyUSB0");
// 2026-12-16 14:03:22 UTC
constexpr qint64 StartUtcMs = 1797429802000;
// Any monotonic reading; the file keeps times relative to it.
constexpr qint64 StartMonotonicMs = 987654321;

inline QByteArray counting(int from, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(from + i));
    return bytes;
}

// A small capture written out by hand from the layout in README.md, and the
// reads it holds. The writer must produce exactly these bytes, so that files
// made by older builds stay readable.
inline QByteArray documentedCapture()
{
    return QByteArray::fromHex("89 44 54 4C 4F 47 0D 0A"                // magic
                               "01"                                     // version
                               "10 34 2A 7F A2 01 00 00"                // start, UTC ms, little-endian
                               "07 74 74 79 55 53 42 30"                // port name "ttyUSB0"
                               "32 7E FE"                               // +3 ms, 2 bytes
                               "00 10 000102030405060708090A0B0C0D0E0F" // +0 ms, 16 bytes
                               "E1 41"                                  // +14 ms, "A"
                               "F1 1E 42"                               // +15 ms (zigzag 30), "B"
                               "F1 D8 04 43");                          // +300 ms (zigzag 600), "C"
}

inline Chunks documentedChunks()
{
    return {{3, QByteArray("\x7e\xfe")}, {3, counting(0, 16)}, {17, "A"}, {32, "B"}, {332, "C"}};
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Through a handle of its own, whatever any writer still holds open.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes `chunks` as one connection's capture and closes it.
inline void writeCapture(const QString &path, const Chunks &chunks)
{
    QFile::remove(path);
    CaptureWriter writer;
    QVERIFY2(writer.open(path, Port, StartUtcMs, StartMonotonicMs), qPrintable(writer.failureText()));
    for (const Chunk &chunk : chunks)
        QCOMPARE(writer.append(chunk.bytes, StartMonotonicMs + chunk.ms), QString());
    QCOMPARE(writer.close(), QString());
}

inline Chunks readAll(CaptureReader &reader)
{
    Chunks chunks;
    CaptureReader::Record record;
    while (reader.next(record))
        chunks.append({record.receivedMs, record.bytes.toByteArray()});
    return chunks;
}

// Comparable lines, so that a failing comparison shows the read that differs.
inline QStringList lines(const Chunks &chunks)
{
    QStringList result;
    for (const Chunk &chunk : chunks)
        result << QString::number(chunk.ms) + QLatin1Char(' ') + QString::fromLatin1(chunk.bytes.toHex(' '));
    return result;
}

} // namespace CaptureTestFiles

Q_DECLARE_METATYPE(CaptureTestFiles::Chunk)
