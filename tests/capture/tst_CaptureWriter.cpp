/*
 * Checks CaptureWriter from the file name to the last byte, reading captures back through
 * CaptureReader. Time moves on through the stamps the tests pass, not by waiting, and an empty
 * string returned by the writer means it has nothing to report. The tests of a full disk run the
 * writer in a callback given to FileSizeLimit::runInChild, get its lines back in `reported` and
 * check them outside the callback.
 */
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

#include "CaptureTestFiles.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace CaptureTestFiles;

namespace {

// Local time, as no time zone is given, so the file names expected below hold in any zone. Its UTC
// value depends on the machine and is therefore compared with Start.toMSecsSinceEpoch(), not with
// StartUtcMs.
const QDateTime Start(QDate(2026, 12, 16), QTime(14, 3, 22));

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reads a receiver at 9600 baud hands over: 1 to 10 bytes, each stamped
// when its last byte arrived.
Chunks typicalStream(int seconds)
{
    // The fixed seed gives the same stream on each call, so a test can use it as input and as the
    // expected result.
    QRandomGenerator random(2026);
    Chunks chunks;
    qint64 total = 0;
    // 9600 baud is 960 bytes a second at ten bits a byte. The stamp follows from the running
    // total: 48 bytes give 48 * 1000 / 960 = 50 ms. Reads have at most 10 bytes and are at most 11
    // ms apart, so both values fit in a record's head byte.
    while (total < qint64(seconds) * 960) {
        QByteArray bytes(int(random.bounded(1, 11)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        total += bytes.size();
        chunks.append({total * 1000 / 960, bytes});
    }
    return chunks;
}

qint64 byteCount(const Chunks &chunks)
{
    qint64 total = 0;
    for (const Chunk &chunk : chunks)
        total += chunk.bytes.size();
    return total;
}

// A small tmpfs on `folder` in a mount namespace of the calling process
// alone: as root directly, otherwise as root of a user namespace of its own.
bool mountPrivateTmpfs(const QString &folder, const char *options)
{
    // Taken before unshare(): in a new user namespace whose maps are not yet written, these calls
    // would give the overflow ids.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        // A process without the right to a mount namespace gains it inside a new user namespace.
        // The kernel allows this step only while the process has a single thread.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        const auto put = [](const char *file, const QByteArray &text) {
            QFile f(QString::fromLatin1(file));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // The order is required: without privileges, gid_map can be written only after setgroups
        // is denied. For uid 1000 the map reads "0 1000 1": id 0 inside is 1000 outside, for a
        // range of one id.
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // Nothing mounted here may reach the namespace the test runs in.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("dtelemetry-test", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0;
}

} // namespace

// Qt Test runs a slot ending in _data first and then the slot of the same name once for each of
// its rows.
class TestCaptureWriter : public QObject
{
    Q_OBJECT

private slots:
    void namesTheFileAfterItsStart_data();
    void namesTheFileAfterItsStart();
    void neverOverwritesAnExistingFile();
    void reportsAFileItCannotCreate();
    void writesTheDocumentedLayout();
    void roundTripsStampedReads_data();
    void roundTripsStampedReads();
    void typicalStreamCostsAtMostHalfAgain();
    void bytesReachTheDiskOnceASecondHasPassed();
    void muchGatheredIsWrittenAtOnce();
    void writeFailureIsReportedOnceAndWritingStops();
    void fullDiskLeavesTheWholeRecordsReadable();
    void writingResumesWhenThereIsRoomAgain_data();
    void writingResumesWhenThereIsRoomAgain();
    void discardRemovesTheFileItCreated();
};

void TestCaptureWriter::namesTheFileAfterItsStart_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("name");

    // Counter 1 adds no suffix. Later counters are appended without padding, unlike the date and
    // time fields.
    QTest::newRow("first") << Start << 1 << "/flights/telemetry_2026-12-16_14-03-22.dtlog";
    QTest::newRow("second in the same second")
        << Start << 2 << "/flights/telemetry_2026-12-16_14-03-22_2.dtlog";
    QTest::newRow("tenth") << Start << 10 << "/flights/telemetry_2026-12-16_14-03-22_10.dtlog";
    QTest::newRow("padded fields") << QDateTime(QDate(2027, 1, 5), QTime(4, 3, 2)) << 1
                                   << "/flights/telemetry_2027-01-05_04-03-02.dtlog";
}

void TestCaptureWriter::namesTheFileAfterItsStart()
{
    QFETCH(QDateTime, start);
    QFETCH(int, counter);
    QFETCH(QString, name);
    QCOMPARE(CaptureWriter::fileNameFor(QStringLiteral("/flights"), start, counter), name);
}

void TestCaptureWriter::neverOverwritesAnExistingFile()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeFile(folder.filePath("telemetry_2026-12-16_14-03-22.dtlog"), "first");
    writeFile(folder.filePath("telemetry_2026-12-16_14-03-22_2.dtlog"), "second");

    CaptureWriter third;
    QVERIFY(third.create(dir.path(), Port, Start, 0));
    QCOMPARE(third.fileName(), folder.filePath("telemetry_2026-12-16_14-03-22_3.dtlog"));
    // Still empty, yet taken: a second connection in the same second must not share it.
    CaptureWriter fourth;
    QVERIFY(fourth.create(dir.path(), Port, Start, 0));
    QCOMPARE(fourth.fileName(), folder.filePath("telemetry_2026-12-16_14-03-22_4.dtlog"));
    QCOMPARE(third.append("x", 5), QString());
    QCOMPARE(third.close(), QString());
    QCOMPARE(fourth.close(), QString());

    QCOMPARE(readFile(folder.filePath("telemetry_2026-12-16_14-03-22.dtlog")), QByteArray("first"));
    QCOMPARE(readFile(folder.filePath("telemetry_2026-12-16_14-03-22_2.dtlog")), QByteArray("second"));
    CaptureReader reader(third.fileName());
    QCOMPARE(lines(readAll(reader)), lines({{5, "x"}}));
    QCOMPARE(reader.startUtcMs(), Start.toMSecsSinceEpoch());
}

void TestCaptureWriter::reportsAFileItCannotCreate()
{
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath("missing");
    CaptureWriter writer;
    QVERIFY(!writer.create(missing, Port, Start, 0));
    QCOMPARE(writer.failureText(), QStringLiteral("не удалось создать файл захвата ") +
                                       CaptureWriter::fileNameFor(missing, Start) + QStringLiteral(": ") +
                                       systemText(ENOENT));
    // At 2000 ms a write would be due, yet a writer that failed to open takes the read without a
    // word: the failure has already been told by create().
    QCOMPARE(writer.append("abc", 2000), QString());
    QCOMPARE(writer.close(), QString());

    const QString existing = QDir(dir.path()).filePath("kept.dtlog");
    writeFile(existing, "earlier flight");
    // The same writer may try again after a failure. open() gets an exact path, so it refuses an
    // existing file where create() would move on to the next counter.
    QVERIFY(!writer.open(existing, Port, StartUtcMs, 0));
    QCOMPARE(writer.failureText(), QStringLiteral("не удалось создать файл захвата ") + existing +
                                       QStringLiteral(": ") + systemText(EEXIST));
    QCOMPARE(writer.append("abc", 2000), QString());
    QCOMPARE(writer.close(), QString());
    QCOMPARE(readFile(existing), QByteArray("earlier flight"));
}

void TestCaptureWriter::writesTheDocumentedLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("documented.dtlog");
    // The deltas are 3, 0, 14, 15 and 300 ms. 14 is the largest that fits in the head byte; from
    // 15 on its upper half is F and a zigzag varint follows, as in 300 * 2 = 600 = D8 04.
    writeCapture(path, documentedChunks());
    QCOMPARE(readFile(path).toHex(' '), documentedCapture().toHex(' '));
}

void TestCaptureWriter::roundTripsStampedReads_data()
{
    QTest::addColumn<Chunks>("written");
    QTest::addColumn<Chunks>("read");

    Chunks oneByOne;
    // Values 0 to 2 share 0 ms, 3 to 5 share 1 ms and so on, which gives many records with a delta
    // of 0.
    for (int value = 0; value < 256; ++value)
        oneByOne.append({value / 3, counting(value, 1)});
    QTest::newRow("every byte value in one read")
        << Chunks{{5, counting(0, 256)}} << Chunks{{5, counting(0, 256)}};
    QTest::newRow("every byte value one by one") << oneByOne << oneByOne;

    // The delta of the read after an empty one counts from the read before it.
    QTest::newRow("empty reads are left out") << Chunks{{0, QByteArray()},  {3, "ab"}, {4, QByteArray()},
                                                        {40, QByteArray()}, {45, "c"}, {45, QByteArray()}}
                                              << Chunks{{3, "ab"}, {45, "c"}};

    // 15 is the greatest length the head byte holds. 16 and 127 take a varint of one byte, 128 one
    // of two bytes, 16384 and 100000 one of three.
    const Chunks lengths{{1, counting(1, 15)},  {2, counting(2, 16)},    {3, counting(3, 127)},
                         {4, counting(4, 128)}, {5, counting(5, 16384)}, {6, counting(6, 100000)}};
    QTest::newRow("lengths past the head byte") << lengths << lengths;

    // The steps are 0, 14, 15, 16, 63, 64, 8192 and 8192 ms. Zigzag doubles them, so 63 becomes
    // 126 and fits one varint byte, 64 becomes 128 and needs two, and 8192 becomes 16384 and needs
    // three.
    const Chunks deltas{{0, "a"},   {14, "b"},  {29, "c"},   {45, "d"},
                        {108, "e"}, {172, "f"}, {8364, "g"}, {16556, "h"}};
    QTest::newRow("deltas past the head byte") << deltas << deltas;

    const qint64 day = 24 * 3600 * 1000;
    // The step to "c" is just under 2^62 ms, and doubled by zigzag it stays below 2^63. The final
    // step of 1 ms shows that times this large are still kept exactly.
    const Chunks large{
        {day, "a"}, {day + (qint64(1) << 40), "b"}, {(qint64(1) << 62), "c"}, {(qint64(1) << 62) + 1, "d"}};
    QTest::newRow("large deltas") << large << large;
}

void TestCaptureWriter::roundTripsStampedReads()
{
    QFETCH(Chunks, written);
    QFETCH(Chunks, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("flight.dtlog");
    writeCapture(path, written);

    CaptureReader reader(path);
    QVERIFY2(reader.isValid(), qPrintable(reader.errorText()));
    QCOMPARE(reader.warnings(), QStringList());
    QCOMPARE(reader.portName(), Port);
    QCOMPARE(reader.startUtcMs(), StartUtcMs);
    QCOMPARE(lines(readAll(reader)), lines(read));
}

void TestCaptureWriter::typicalStreamCostsAtMostHalfAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("typical.dtlog");
    // Ten minutes are about 576000 bytes in reads of 5.5 bytes on average. One head byte for each
    // read makes about 1.18 bytes on disk per byte received.
    const Chunks stream = typicalStream(600);
    writeCapture(path, stream);

    const double ratio = double(QFileInfo(path).size()) / double(byteCount(stream));
    qInfo("%.3f bytes on disk per received byte", ratio);
    QVERIFY2(ratio <= 1.5, qPrintable(QString::number(ratio)));
    CaptureReader reader(path);
    QCOMPARE(readAll(reader).size(), stream.size());
}

void TestCaptureWriter::bytesReachTheDiskOnceASecondHasPassed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("live.dtlog");
    CaptureWriter writer;
    QVERIFY(writer.open(path, Port, StartUtcMs, StartMonotonicMs));
    const auto at = [](qint64 ms) { return StartMonotonicMs + ms; };
    // Reads what is on disk while the writer may still be open. Warnings take the place of the
    // reads, so a record cut short shows up as a difference.
    const auto onDisk = [&path]() {
        CaptureReader reader(readFile(path), QStringLiteral("live.dtlog"));
        return reader.warnings().isEmpty() ? lines(readAll(reader)) : reader.warnings();
    };

    for (int ms = 0; ms < 1000; ms += 100)
        QCOMPARE(writer.append(counting(ms, 4), at(ms)), QString());
    // Nothing is written within the first second, not even the header.
    QCOMPARE(QFileInfo(path).size(), 0);

    // 1000 ms after the start a write is due, and the read that sets it off goes along with it.
    QCOMPARE(writer.append("a", at(1000)), QString());
    Chunks expected;
    for (int ms = 0; ms < 1000; ms += 100)
        expected.append({ms, counting(ms, 4)});
    expected.append({1000, "a"});
    QCOMPARE(onDisk(), lines(expected));

    // A silent port: the reader's idle wake-ups write the rest.
    QCOMPARE(writer.append("b", at(1500)), QString());
    // The second counts from the last write, at 1000 ms: 1999 is too early, 2000 is due.
    QCOMPARE(writer.flushIfDue(at(1999)), QString());
    QCOMPARE(onDisk(), lines(expected));
    QCOMPARE(writer.flushIfDue(at(2000)), QString());
    expected.append({1500, "b"});
    QCOMPARE(onDisk(), lines(expected));

    // Only 100 ms after the last write, so this read waits for close().
    QCOMPARE(writer.append("c", at(2100)), QString());
    QCOMPARE(onDisk(), lines(expected));
    QCOMPARE(writer.close(), QString());
    expected.append({2100, "c"});
    QCOMPARE(onDisk(), lines(expected));
}

void TestCaptureWriter::muchGatheredIsWrittenAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("replay.dtlog");
    CaptureWriter writer;
    QVERIFY(writer.open(path, Port, StartUtcMs, 0));
    // The stamps 1 and 2 keep the one-second rule out of play. The two halves make up FlushBytes,
    // and the header and record heads bring the file above it.
    QCOMPARE(writer.append(QByteArray(CaptureWriter::FlushBytes / 2, 'x'), 1), QString());
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(writer.append(QByteArray(CaptureWriter::FlushBytes / 2, 'y'), 2), QString());
    QVERIFY(QFileInfo(path).size() > CaptureWriter::FlushBytes);
    QCOMPARE(QFileInfo(path).size(), writer.bytesWritten());
}

void TestCaptureWriter::writeFailureIsReportedOnceAndWritingStops()
{
    const QString path = QStringLiteral("/dev/full");
    if (!QFileInfo(path).exists())
        QSKIP("no /dev/full here");
    CaptureWriter writer;
    // Writes to /dev/full fail with ENOSPC, but opening it has to succeed, although open() refuses
    // an existing regular file.
    QVERIFY2(writer.open(path, Port, StartUtcMs, 0), qPrintable(writer.failureText()));

    QStringList reported;
    for (const Chunk &chunk : typicalStream(3)) {
        const QString line = writer.append(chunk.bytes, chunk.ms);
        if (!line.isEmpty())
            reported << line;
    }
    // Both calls come after the failure was reported, so they must return empty strings, which
    // removeAll() then drops.
    reported << writer.flushIfDue(10000) << writer.close();
    reported.removeAll(QString());

    const QString failure = QStringLiteral("ошибка записи захвата /dev/full: ") + systemText(ENOSPC);
    QCOMPARE(reported, QStringList{failure});
    QVERIFY(writer.hasFailed());
    QCOMPARE(writer.failureText(), failure);
    QCOMPARE(writer.bytesWritten(), 0);
}

void TestCaptureWriter::fullDiskLeavesTheWholeRecordsReadable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dtlog");
    const Chunks stream = typicalStream(10);
    // Not on a record boundary, most likely; the reader must cope either way.
    const qint64 limit = 3001;
    QStringList reported;
    FileSizeLimit::runInChild([&]() {
        if (!FileSizeLimit::limitTo(limit))
            return QStringList{QStringLiteral("<no limit>")};
        CaptureWriter writer;
        if (!writer.open(path, Port, StartUtcMs, StartMonotonicMs))
            return QStringList{writer.failureText()};
        QStringList lines;
        for (const Chunk &chunk : stream)
            lines << writer.append(chunk.bytes, StartMonotonicMs + chunk.ms);
        lines << writer.close();
        lines.removeAll(QString());
        return lines;
    }, reported);
    if (reported == QStringList{QStringLiteral("<no limit>")})
        QSKIP("the file size cannot be limited here");
    // The stream carries at least 9600 bytes and so runs into the limit of 3001 early. The appends
    // after that, and close(), must not repeat the message.
    QCOMPARE(reported, QStringList{QStringLiteral("ошибка записи захвата ") + path + QStringLiteral(": ") +
                                   systemText(EFBIG)});
    // The file is filled to the very limit, so its last bytes may be part of a record.
    QCOMPARE(QFileInfo(path).size(), limit);

    CaptureReader reader(path);
    QVERIFY2(reader.isValid(), qPrintable(reader.errorText()));
    const Chunks read = readAll(reader);
    QVERIFY(read.size() > 100);
    // What can be read has to be an unbroken beginning of the stream, with no read lost before the
    // cut.
    QCOMPARE(lines(read), lines(stream.first(read.size())));
    QCOMPARE(reader.warnings().size(), 1);
}

void TestCaptureWriter::writingResumesWhenThereIsRoomAgain_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::addColumn<int>("error");
    QTest::newRow("file size limit") << false << EFBIG;
    QTest::newRow("full tmpfs") << true << ENOSPC;
}

// The disk fills and has room again later: the reads in between are counted
// as missed, the cut record is finished, and every record in the file reads
// back whole with its own time. The capture is copied out of the child's
// file system to be read here.
void TestCaptureWriter::writingResumesWhenThereIsRoomAgain()
{
    QFETCH(bool, tmpfs);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    const QString path = QDir(disk).filePath("resumed.dtlog");
    const QString copy = dir.filePath("copy.dtlog");
    const QString filler = QDir(disk).filePath("filler");
    // On disk the stream takes about 1135 bytes a second, 960 received and some 175 head bytes.
    // The 3001 bytes are thus used up after about 3 s and 8 KiB after about 7 s, both before room
    // is made at 10 s.
    const Chunks stream = typicalStream(20);
    const qint64 roomAgainMs = 10'000;
    QStringList reported;
    FileSizeLimit::runInChild([&]() {
        const QStringList unavailable{QStringLiteral("<unavailable>")};
        if (tmpfs) {
            // 64 KiB, all but 8 taken until there is room again.
            if (!mountPrivateTmpfs(disk, "size=64k"))
                return unavailable;
            // Local to this branch, so it is closed by the time the filler is removed; a file
            // still open would keep its space after the removal.
            QFile fill(filler);
            const QByteArray taken(56 * 1024, 'f');
            if (!fill.open(QIODevice::WriteOnly) || fill.write(taken) != taken.size() || !fill.flush())
                return QStringList{QStringLiteral("<no filler>")};
        } else if (!FileSizeLimit::limitTo(3001)) {
            return unavailable;
        }
        CaptureWriter writer;
        if (!writer.open(path, Port, StartUtcMs, 0))
            return QStringList{writer.failureText()};
        QStringList lines;
        bool roomAgain = false;
        for (const Chunk &chunk : stream) {
            if (!roomAgain && chunk.ms >= roomAgainMs) {
                roomAgain = true;
                if (tmpfs ? !QFile::remove(filler) : !FileSizeLimit::limitTo(1 << 30))
                    return QStringList{QStringLiteral("<no room made>")};
            }
            lines << writer.append(chunk.bytes, chunk.ms);
        }
        lines << writer.close();
        lines << QString::number(writer.readCount());
        lines.removeAll(QString());
        // `copy` lies outside `disk`. The tmpfs is seen only in the private mount namespace and
        // goes away with it, so the capture has to be taken out before the callback returns.
        if (!QFile::copy(path, copy))
            return QStringList{QStringLiteral("<no copy>")};
        return lines;
    }, reported);
    if (reported == QStringList{QStringLiteral("<unavailable>")})
        QSKIP(tmpfs ? "no private mount namespace for a tmpfs here" : "the file size cannot be limited here");
    // The failure, the resumption and the read count, in that order; empty lines were dropped.
    QVERIFY2(reported.size() == 3, qPrintable(reported.join(QLatin1Char('\n'))));
    QCOMPARE(reported[0],
             QStringLiteral("ошибка записи захвата ") + path + QStringLiteral(": ") + systemText(error));
    QVERIFY2(reported[1].startsWith(QStringLiteral("запись захвата ") + path +
                                    QStringLiteral(" возобновлена, пропущено чтений: ")),
             qPrintable(reported[1]));
    const qint64 missed = reported[1].section(QLatin1Char(' '), -1).toLongLong();
    const qint64 taken = reported[2].toLongLong();
    QVERIFY(missed > 100);
    // A read is either in the file or counted as missed. The stream has no empty reads, which the
    // writer would leave out.
    QCOMPARE(taken + missed, qint64(stream.size()));

    CaptureReader reader(copy);
    QVERIFY2(reader.isValid(), qPrintable(reader.errorText()));
    QCOMPARE(reader.warnings(), QStringList());
    const Chunks read = readAll(reader);
    QCOMPARE(qint64(read.size()), taken);
    // Each read in the file is one of the stream's, in order, with its own
    // time; from the resumption on none is missing.
    qsizetype j = 0;
    // `j` only moves forward, so a read that is altered or out of order runs it to the end of the
    // stream and fails there.
    for (const Chunk &chunk : read) {
        while (j < stream.size() && !(stream[j].ms == chunk.ms && stream[j].bytes == chunk.bytes))
            ++j;
        QVERIFY2(j < stream.size(), qPrintable(lines({chunk}).join(QString())));
        ++j;
    }
    // The first read in the file stamped 10 s or later. From there on the file and the stream must
    // end alike, so the last `after` reads of both are compared.
    const auto resumed =
        std::find_if(read.cbegin(), read.cend(), [&](const Chunk &c) { return c.ms >= roomAgainMs; });
    QVERIFY(resumed != read.cend());
    // The first try after there is room goes through.
    QVERIFY(resumed->ms < roomAgainMs + CaptureWriter::RetryIntervalMs);
    const qsizetype after = read.cend() - resumed;
    QCOMPARE(lines(read.last(after)), lines(stream.last(after)));
}

// A connection that received nothing: the header already written goes too.
void TestCaptureWriter::discardRemovesTheFileItCreated()
{
    QTemporaryDir dir;
    CaptureWriter writer;
    QVERIFY(writer.create(dir.path(), Port, Start, 0));
    const QString path = writer.fileName();
    // A write is due after five seconds even without a read, so the file now holds the header
    // alone.
    QCOMPARE(writer.flushIfDue(5000), QString());
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(writer.readCount(), 0);
    QVERIFY(writer.discard());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!writer.isOpen());
    // The writer is closed by now, so a second call has nothing to remove and says so.
    QVERIFY(!writer.discard());
}

// Supplies main() with no GUI. The .moc file is included below because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCaptureWriter)
#include "tst_CaptureWriter.moc"
