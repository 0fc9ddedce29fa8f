/*
 * Checks that CaptureReader copes with files far larger than its buffer, and with FIFOs, without
 * loading them whole. The input comes from sparse files, bare headers and a thread that feeds a
 * FIFO. The memory tests sample the resident size before the reader exists and compare the
 * process's peak with it afterwards, so that order matters. The FIFO tests share a byte counter
 * with the feeding thread and may look at it only after joining that thread.
 */
#include "capture/CaptureFormat.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

#include "CaptureTestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace CaptureTestFiles;

namespace {

// Gives -1 when the status file cannot be opened or no line starts with `field`. From a line such
// as "VmRSS:   5120 kB" the name is cut off, the rest trimmed to "5120 kB" and split at the space,
// which leaves 5120.
long long statusKb(const char *field)
{
    long long kb = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return kb;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            kb = line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return kb;
}

// Whether the process has not been above `limitMb` more than it holds now.
// The peak only grows, so a whole file read in would show here.
bool peakStaysWithin(long long residentKbBefore, long long limitMb)
{
    // The status file counts in kB, so 16 MB becomes 16384. The peak covers the whole life of the
    // process, earlier tests included.
    return statusKb("VmHWM:") - residentKbBefore < limitMb * 1024;
}

// A file of `size` bytes that takes no disk: `head`, then a hole.
void writeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(head), head.size());
    QVERIFY(file.resize(size));
}

QByteArray header()
{
    QByteArray bytes(CaptureFormat::Magic, CaptureFormat::MagicSize);
    bytes.append(char(CaptureFormat::Version));
    bytes.append(QByteArray(CaptureFormat::StartTimeSize, '\0'));
    CaptureFormat::appendVarint(bytes, 0);
    return bytes;
}

// Writes `bytes` into the FIFO at `path` from a thread, `repeat` times,
// until the reader goes away; `written` is what it got rid of.
std::thread feed(const QString &path, QByteArray bytes, int repeat, qint64 &written)
{
    // Opening a FIFO for writing waits until someone opens it for reading, so feeding needs a
    // thread of its own. The path and bytes are copied into it, but `written` is a reference: it
    // must outlive the thread.
    return std::thread([path, bytes, repeat, &written] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        if (fd < 0)
            return;
        for (int i = 0; i < repeat; ++i) {
            for (qsizetype done = 0; done < bytes.size();) {
                // A pipe may take only part of the bytes, so the loop goes on from `done`. Once
                // the reader has closed its end, write() returns -1, given that initTestCase()
                // ignored SIGPIPE, and the thread ends.
                const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0) {
                    ::close(fd);
                    return;
                }
                done += n;
                written += n;
            }
        }
        ::close(fd);
    });
}

} // namespace

class TestCaptureReaderStreaming : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesALargeFileWithoutTheSignatureFromItsFirstBytes();
    void readsALargeCaptureThroughABoundedBuffer();
    void listsTheFirstGapsAndCountsTheRest();
    void givesAReadLongerThanTheBufferInPieces();
    void readsAFifoAsTheFileItCarries_data();
    void readsAFifoAsTheFileItCarries();
    void refusesAFifoOfZerosWithoutDrainingIt();
};

void TestCaptureReaderStreaming::initTestCase()
{
    // A reader that stops early closes the FIFO under its feeder.
    std::signal(SIGPIPE, SIG_IGN);
}

void TestCaptureReaderStreaming::refusesALargeFileWithoutTheSignatureFromItsFirstBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zeros.dtlog");
    writeSparse(path, {}, qint64(1) << 30);
    const long long before = statusKb("VmRSS:");
    CaptureReader reader(path);
    QVERIFY(!reader.isValid());
    QCOMPARE(reader.errorText(),
             path + QStringLiteral(", смещение 0: нет сигнатуры файла захвата .dtlog (сырые "
                                   "байты читаются только из файлов .bin)"));
    QVERIFY(peakStaysWithin(before, 16));
}

// A header and 64 MB of zeros: 32 Mi empty reads, at 0 ms each.
void TestCaptureReaderStreaming::readsALargeCaptureThroughABoundedBuffer()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty-reads.dtlog");
    const QByteArray head = header();
    const qint64 size = head.size() + (qint64(64) << 20);
    writeSparse(path, head, size);
    const long long before = statusKb("VmRSS:");
    CaptureReader reader(path);
    QVERIFY2(reader.isValid(), qPrintable(reader.errorText()));
    QCOMPARE(reader.damageOffset(), -1);
    // A zero head byte means +0 ms and a length in a varint of its own, here also 0, so each
    // record takes two bytes: 67108864 / 2 = 33554432. The summary is complete before the first
    // next().
    QCOMPARE(reader.summary().records, (size - head.size()) / 2);
    QCOMPARE(reader.summary().bytes, 0);
    qint64 count = 0;
    CaptureReader::Record record;
    while (reader.next(record)) {
        if (record.receivedMs != 0 || !record.bytes.isEmpty())
            QFAIL(qPrintable(QStringLiteral("read %1: %2 ms, %3 bytes")
                                 .arg(count)
                                 .arg(record.receivedMs)
                                 .arg(record.bytes.size())));
        ++count;
    }
    QCOMPARE(count, reader.summary().records);
    QVERIFY(peakStaysWithin(before, 16));
}

void TestCaptureReaderStreaming::listsTheFirstGapsAndCountsTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gaps.dtlog");
    constexpr int Gaps = CaptureReader::MaxGaps * 3 + 7;
    Chunks chunks;
    // Reads at 2000, 4000, 6000 ms and so on, each after 2000 ms of silence. The silence before
    // the first read counts as well, so there are as many gaps as reads.
    for (int i = 1; i <= Gaps; ++i)
        chunks.append({i * 2000, "x"});
    writeCapture(path, chunks);
    CaptureReader reader(path);
    const CaptureReader::Summary &summary = reader.summary();
    QCOMPARE(summary.gapCount, Gaps);
    QCOMPARE(summary.gaps.size(), CaptureReader::MaxGaps);
    QCOMPARE(summary.gaps.first().afterMs, 0);
    QCOMPARE(summary.gaps.last().afterMs, (CaptureReader::MaxGaps - 1) * 2000);
    QCOMPARE(summary.gaps.last().lengthMs, 2000);
    QCOMPARE(summary.durationMs, Gaps * 2000);
}

// One read three buffers long between two short ones: its bytes in order, in
// pieces of the buffer's size, all at its time; counted as one read.
void TestCaptureReaderStreaming::givesAReadLongerThanTheBufferInPieces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long-read.dtlog");
    QByteArray longRead;
    // i * 7 alone repeats every 256 bytes; adding i / 251 shifts each repeat, so blocks swapped in
    // joining would show.
    for (qsizetype i = 0; i < 3 * CaptureReader::BufferBytes + 123; ++i)
        longRead.append(char(i * 7 + i / 251));
    writeCapture(path, {{5, "ab"}, {9, longRead}, {12, "cd"}});
    CaptureReader reader(path);
    QVERIFY(reader.isValid());
    QCOMPARE(reader.summary().records, 3);
    QCOMPARE(reader.summary().bytes, longRead.size() + 4);
    const Chunks read = readAll(reader);
    // One piece for "ab", three full buffers and a rest of 123 bytes for the long read, one for
    // "cd": 1 + 4 + 1 = 6.
    QCOMPARE(read.size(), 6);
    QCOMPARE(read.first().bytes, QByteArray("ab"));
    QByteArray joined;
    for (qsizetype i = 1; i < 5; ++i) {
        QCOMPARE(read[i].ms, 9);
        QVERIFY(read[i].bytes.size() <= CaptureReader::BufferBytes);
        joined += read[i].bytes;
    }
    QCOMPARE(joined, longRead);
    QCOMPARE(read.last().ms, 12);
    QCOMPARE(read.last().bytes, QByteArray("cd"));
    // And again from the start.
    reader.rewind();
    QCOMPARE(lines(readAll(reader)), lines(read));
}

void TestCaptureReaderStreaming::readsAFifoAsTheFileItCarries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray large = documentedCapture();
    // 100000 records of 3 bytes after the 55 documented bytes: 300055 in all.
    for (int i = 0; i < 100000; ++i)
        large.append("\x32\x7e\xfe", 3);
    QTest::newRow("capture") << "c.dtlog" << documentedCapture();
    QTest::newRow("capture longer than the buffer") << "c.dtlog" << large;
    QTest::newRow("cut inside the magic") << "c.dtlog" << documentedCapture().first(5);
    // Leaves F1 D8 at the end: a head byte and the first half of its two-byte delta.
    QTest::newRow("cut inside a record") << "c.dtlog" << documentedCapture().chopped(2);
    QTest::newRow("raw bytes") << "r.bin" << counting(0, 95);
}

void TestCaptureReaderStreaming::readsAFifoAsTheFileItCarries()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    writeFile(file, bytes);
    // The name is put behind a prefix so that it still ends in .bin for the raw row.
    const QString fifo = dir.filePath(QStringLiteral("fifo-") + name);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    qint64 written = 0;
    std::thread feeder = feed(fifo, bytes, 1, written);
    CaptureReader streamed(fifo);
    // Joined before next() is called, so the constructor alone has to take in enough for the
    // feeder to finish. The long capture is more than the 64 KiB a Linux pipe holds by default.
    feeder.join();
    CaptureReader stored(file);
    QCOMPARE(written, bytes.size());
    QCOMPARE(streamed.isValid(), stored.isValid());
    QCOMPARE(streamed.isRaw(), stored.isRaw());
    QCOMPARE(streamed.damageOffset(), stored.damageOffset());
    QCOMPARE(streamed.portName(), stored.portName());
    QCOMPARE(streamed.summary().records, stored.summary().records);
    QCOMPARE(streamed.summary().durationMs, stored.summary().durationMs);
    QCOMPARE(lines(readAll(streamed)), lines(readAll(stored)));
}

// Only the first bytes are read: the feeder finds the FIFO closed long
// before it has written its 64 MB.
void TestCaptureReaderStreaming::refusesAFifoOfZerosWithoutDrainingIt()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("zeros");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    qint64 written = 0;
    constexpr int Chunks64k = 1024;
    std::thread feeder = feed(fifo, QByteArray(64 * 1024, '\0'), Chunks64k, written);
    {
        // The block ends the reader before the join: as long as it held the FIFO open without
        // reading, the feeder would stay blocked in write().
        const CaptureReader reader(fifo);
        QVERIFY(!reader.isValid());
        QVERIFY2(reader.errorText().contains(QStringLiteral("нет сигнатуры")),
                 qPrintable(reader.errorText()));
    }
    feeder.join();
    // The bound is an eighth of 64 MiB, so 8 MiB. It leaves room for bytes the pipe took in that
    // the reader never asked for.
    QVERIFY2(written < qint64(Chunks64k) * 64 * 1024 / 8, qPrintable(QString::number(written)));
}

QTEST_GUILESS_MAIN(TestCaptureReaderStreaming)
#include "tst_CaptureReaderStreaming.moc"
