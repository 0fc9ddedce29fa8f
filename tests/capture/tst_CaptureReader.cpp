/*
 * Feeds CaptureReader complete, truncated, damaged, foreign and raw input and compares the reads,
 * warnings, errors and summaries it gives with expected values. Bytes laid out by hand pin the
 * format itself; files made by CaptureWriter check that reader and writer agree. Each test builds
 * its files in a temporary directory of its own, so the tests share no state and need no order.
 * Reads are drained with readAll() and compared as text lines. The reader's Russian messages are
 * matched literally, so rewording one there means changing it here too.
 */
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

#include "CaptureTestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace CaptureTestFiles;

namespace {

// Builds the prefix the reader puts before a message about a place in the file: the path, then the
// byte offset counted from the start of the file.
QString at(const QString &path, qint64 offset)
{
    // arg() applies to the literal alone, before the path is joined on, so a path that contains
    // "%1" comes through unchanged.
    return path + QStringLiteral(", смещение %1: ").arg(offset);
}

// The size of the capture of the first i reads, for every i: where each
// record ends.
QList<qint64> recordEnds(const QString &path, const Chunks &chunks)
{
    // The list has one entry more than there are reads. ends[0] is the size of the bare header,
    // and ends[i] is both the end of the i-th read, counted from one, and the offset where the
    // next record starts.
    QList<qint64> ends;
    // The bound is inclusive so that the last pass writes all the reads. Callers depend on that:
    // the complete capture is left at `path` when this returns.
    for (qsizetype i = 0; i <= chunks.size(); ++i) {
        writeCapture(path, chunks.first(i));
        ends.append(readFile(path).size());
    }
    return ends;
}

} // namespace

// Qt Test calls the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name without the suffix, which then runs once per row. Rename
// such a pair together, or QFETCH finds no data.
class TestCaptureReader : public QObject
{
    Q_OBJECT

private slots:
    void readsTheDocumentedLayout();
    void readsTheWholeRecordsOfACaptureCutAnywhere();
    void refusesWhatIsNotACapture_data();
    void refusesWhatIsNotACapture();
    void stopsBeforeARecordThatCannotBeWhole_data();
    void stopsBeforeARecordThatCannotBeWhole();
    void playsTimeGoingBackwardsInFileOrder();
    void readsRawBytesAsTenByteReadsAt960BytesPerSecond_data();
    void readsRawBytesAsTenByteReadsAt960BytesPerSecond();
    void summarizesDurationBytesAndGaps();
};

void TestCaptureReader::readsTheDocumentedLayout()
{
    // Deletes the directory and its contents when the test ends. Readers are declared after it and
    // so are destroyed before it.
    QTemporaryDir dir;
    const QString path = dir.filePath("documented.dtlog");
    writeFile(path, documentedCapture());

    CaptureReader reader(path);
    QVERIFY2(reader.isValid(), qPrintable(reader.errorText()));
    QCOMPARE(reader.warnings(), QStringList());
    QVERIFY(!reader.isRaw());
    QCOMPARE(reader.portName(), Port);
    QCOMPARE(reader.startUtcMs(), StartUtcMs);
    QCOMPARE(lines(readAll(reader)), lines(documentedChunks()));
    // Again from the start, with the times starting over.
    reader.rewind();
    QCOMPARE(lines(readAll(reader)), lines(documentedChunks()));

    // The same bytes held in memory, under the name the messages use.
    CaptureReader inMemory(documentedCapture(), QStringLiteral("fuzz.dtlog"));
    QCOMPARE(lines(readAll(inMemory)), lines(documentedChunks()));
}

void TestCaptureReader::readsTheWholeRecordsOfACaptureCutAnywhere()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dtlog");
    // Chosen to vary the encoding: a repeated time, a read of 20 bytes whose length does not fit
    // the four bits in the head, and steps of 4998 and 990 ms that need a delta of more than one
    // byte. Cuts therefore also fall inside lengths and deltas.
    const Chunks chunks{
        {2, "\x7e\xfe"}, {2, counting(0, 20)}, {5000, "x"}, {5990, counting(9, 9)}, {6020, "end"}};
    const QList<qint64> ends = recordEnds(path, chunks);
    const QByteArray whole = readFile(path);
    QCOMPARE(whole.size(), ends.last());

    // Both ends are included: size 0 is an empty file, and the full size is the uncut capture,
    // which must give every read without a warning.
    for (qsizetype size = 0; size <= whole.size(); ++size) {
        writeFile(path, whole.first(size));
        CaptureReader reader(path);
        const QString cut = QStringLiteral("cut at %1").arg(size);
        // Truncation is never an error, not even inside the magic or at zero bytes; it is reported
        // as a warning instead.
        QVERIFY2(reader.isValid(), qPrintable(cut + QStringLiteral(": ") + reader.errorText()));

        // Counts the records that end at or before the cut. With a 25-byte header and a first
        // record of 3 bytes, ends begins 25, 28: a cut at 27 leaves no whole record, a cut at 28
        // leaves one.
        qsizetype complete = 0;
        while (complete < chunks.size() && ends[complete + 1] <= size)
            ++complete;
        const Chunks read = readAll(reader);
        QVERIFY2(lines(read) == lines(chunks.first(complete)), qPrintable(cut));

        // A cut exactly after the header or after a record looks the same as a shorter finished
        // capture, so no warning can be expected there.
        const bool atBoundary = ends.contains(size);
        QVERIFY2(reader.warnings().size() == (atBoundary ? 0 : 1), qPrintable(cut));
        if (!atBoundary) {
            // A cut header is named where the file ends, a cut record where it starts.
            const qint64 offset = size < ends.first() ? size : ends[complete];
            QVERIFY2(reader.warnings().first().startsWith(at(path, offset)),
                     qPrintable(cut + QStringLiteral(": ") + reader.warnings().first()));
        }
    }
}

void TestCaptureReader::refusesWhatIsNotACapture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    const QString noMagic =
        QStringLiteral("нет сигнатуры файла захвата .dtlog (сырые байты читаются только из "
                       "файлов .bin)");
    // The version is the byte at offset 8, right after the eight bytes of magic, which is also the
    // offset the expected errors name.
    QByteArray version2 = documentedCapture();
    version2[8] = 2;
    QByteArray version0 = documentedCapture();
    version0[8] = 0;

    QTest::newRow("text") << "notes.dtlog" << QByteArray("hello\n") << QStringLiteral("0: ") + noMagic;
    QTest::newRow("raw bytes not named .bin")
        << "flight.log" << QByteArray("\x7e\xfe\x5a\x60\x7e", 5) << QStringLiteral("0: ") + noMagic;
    // A prefix of the magic at the end of a file passes as a cut capture, but here the sixth byte
    // is "D" where the magic has "G", so the file is refused.
    QTest::newRow("magic cut short, then more")
        << "flight.dtlog" << documentedCapture().first(5) + "DTLOG" << QStringLiteral("0: ") + noMagic;
    QTest::newRow("newer version") << "flight.dtlog" << version2
                                   << QStringLiteral("8: версия формата захвата 2 не поддерживается "
                                                     "(поддерживается 1)");
    QTest::newRow("version 0") << "flight.dtlog" << version0
                               << QStringLiteral("8: версия формата захвата 0 не поддерживается "
                                                 "(поддерживается 1)");
    // Empty content tells the test to create no file. The "%1" marks an error that carries the
    // path inside its text instead of before an offset.
    QTest::newRow("no such file") << "missing.dtlog" << QByteArray()
                                  << QStringLiteral("не удалось открыть файл захвата %1: ") +
                                         QString::fromLocal8Bit(std::strerror(ENOENT));
}

void TestCaptureReader::refusesWhatIsNotACapture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    if (!content.isEmpty())
        writeFile(path, content);
    // Two message shapes: a failed open takes the path at "%1", while a format error is prefixed
    // with the path and the word for offset, the row supplying the number.
    const QString expected =
        error.contains(QStringLiteral("%1")) ? error.arg(path) : path + QStringLiteral(", смещение ") + error;

    CaptureReader reader(path);
    QVERIFY(!reader.isValid());
    QCOMPARE(reader.errorText(), expected);
    // A refused file must still be harmless to use: next() returns false and the summary stays at
    // zero records.
    CaptureReader::Record record;
    QVERIFY(!reader.next(record));
    QCOMPARE(reader.summary().records, 0);
}

void TestCaptureReader::stopsBeforeARecordThatCannotBeWhole_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("warning");

    // Low four bits of the head give the length, here 5. The bytes said to remain are counted from
    // the start of the record, head included: 05 61 62 makes 3.
    QTest::newRow("length in the head past the end")
        << QByteArray::fromHex("05 61 62") << "длина записи 5 байт выходит за конец файла (до конца 3 байт)";
    // Zero in the low bits of the head moves the length into a varint: E8 07 is 104 + 7 * 128 =
    // 1000. The head, two length bytes and three data bytes make the 6 that remain.
    QTest::newRow("length past the end") << QByteArray::fromHex("30 E807 616263")
                                         << "длина записи 1000 байт выходит за конец файла (до конца 6 байт)";
    // Nine continuation bytes and a final 01 encode 2^63, one more than a qint64 can hold, so the
    // length must be compared and printed as unsigned.
    QTest::newRow("length past any file")
        << QByteArray::fromHex("30 80808080808080808001 78")
        << "длина записи 9223372036854775808 байт выходит за конец файла (до конца 12 байт)";
    // The final 02 would set bit 64. E1 41 after it would be a valid record by itself, but the
    // reader must not search past the damage for it.
    QTest::newRow("number longer than 64 bits") << QByteArray::fromHex("F1 80808080808080808002 78 E1 41")
                                                << "испорчена запись (число длиннее 64 бит)";
    QTest::newRow("delta cut") << QByteArray::fromHex("F1 8080")
                               << "запись обрывается на конце файла (файл обрезан)";
}

void TestCaptureReader::stopsBeforeARecordThatCannotBeWhole()
{
    QFETCH(QByteArray, tail);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.dtlog");
    writeFile(path, documentedCapture() + tail);

    CaptureReader reader(path);
    QVERIFY2(reader.isValid(), qPrintable(reader.errorText()));
    // Checked before any next() call, so the damage has to be found when the reader is
    // constructed. The offset is that of the bad record, which begins where the intact capture
    // ends.
    QCOMPARE(reader.warnings(), QStringList{at(path, documentedCapture().size()) + warning +
                                            QStringLiteral("; прочитаны записи до неё")});
    QCOMPARE(lines(readAll(reader)), lines(documentedChunks()));
    QCOMPARE(reader.summary().records, documentedChunks().size());
}

void TestCaptureReader::playsTimeGoingBackwardsInFileOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("back.dtlog");
    const Chunks once{{100, "a"}, {50, "b"}, {200, "c"}};
    // Also leaves the full capture at `path`, which is the file read below.
    const QList<qint64> ends = recordEnds(path, once);

    CaptureReader reader(path);
    QCOMPARE(lines(readAll(reader)), lines(once));
    // Still a single warning after the whole file has been played, so reading does not report the
    // step again. ends[1] is the start of "b", the record whose time goes back.
    QCOMPARE(
        reader.warnings(),
        QStringList{at(path, ends[1]) +
                    QStringLiteral("время идёт назад на 50 мс; записи воспроизводятся в порядке файла")});
    QCOMPARE(reader.summary().backwardSteps, 1);
    QCOMPARE(reader.summary().durationMs, 200);

    // A clock that keeps jumping back is counted, not listed step by step.
    Chunks sawtooth;
    // Times run 0, 100, 0, ... 0 over 31 reads, and every even i from 2 to 30 steps back, which
    // gives 15.
    for (int i = 0; i <= 30; ++i)
        sawtooth.append({(i % 2) * 100, "s"});
    writeCapture(path, sawtooth);
    CaptureReader many(path);
    QCOMPARE(lines(readAll(many)), lines(sawtooth));
    QCOMPARE(many.summary().backwardSteps, 15);
    // The individual warnings stop at the limit, and one more line gives the total. That line
    // concerns the whole file, so it has no offset.
    QCOMPARE(many.warnings().size(), CaptureReader::MaxBackwardWarnings + 1);
    QCOMPARE(many.warnings().last(), path + QStringLiteral(": всего шагов времени назад: 15"));
}

void TestCaptureReader::readsRawBytesAsTenByteReadsAt960BytesPerSecond_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("forceRaw");
    QTest::addColumn<Chunks>("read");
    QTest::addColumn<QString>("summary");

    // Times come from the total bytes so far, rounded down: 25 bytes at 960 per second take 26.04
    // ms, giving 26. Adding up rounded times for each read would give 10 + 10 + 5 = 25.
    const QByteArray bytes = counting(0, 25);
    // Stamped when the last byte of each read arrives: 10 bytes take 10.4 ms.
    const Chunks tenByTen{{10, bytes.first(10)}, {20, bytes.sliced(10, 10)}, {26, bytes.sliced(20)}};
    QTest::newRow(".bin") << "flight.bin" << bytes << false << tenByTen << "26 ms, 25 bytes, 3 reads";
    QTest::newRow(".BIN") << "FLIGHT.BIN" << bytes << false << tenByTen << "26 ms, 25 bytes, 3 reads";
    QTest::newRow("asked for") << "flight.dat" << bytes << true << tenByTen << "26 ms, 25 bytes, 3 reads";
    QTest::newRow("one byte") << "one.bin" << counting(7, 1) << false << Chunks{{1, counting(7, 1)}}
                              << "1 ms, 1 bytes, 1 reads";
    // Empty expected reads beside non-empty content mean that the 96 reads are not listed; the
    // test then checks just the time of the last one.
    QTest::newRow("a second") << "second.bin" << QByteArray(960, 'z') << false << Chunks{}
                              << "1000 ms, 960 bytes, 96 reads";
    QTest::newRow("empty") << "empty.bin" << QByteArray() << false << Chunks{} << "0 ms, 0 bytes, 0 reads";
    // Our magic wins over the name: a capture renamed is still a capture.
    QTest::newRow("capture named .bin")
        << "renamed.bin" << documentedCapture() << false << documentedChunks() << "332 ms, 21 bytes, 5 reads";
    // Forcing raw overrides both the name and the magic, so the header bytes themselves come back
    // as data: 12 bytes take 12.5 ms, rounded down to 12.
    QTest::newRow("capture read as raw")
        << "documented.dtlog" << documentedCapture().first(12) << true
        << Chunks{{10, documentedCapture().first(10)}, {12, documentedCapture().sliced(10, 2)}}
        << "12 ms, 12 bytes, 2 reads";
}

void TestCaptureReader::readsRawBytesAsTenByteReadsAt960BytesPerSecond()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, forceRaw);
    QFETCH(Chunks, read);
    QFETCH(QString, summary);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    writeFile(path, content);

    CaptureReader reader(path, forceRaw ? CaptureReader::Format::Raw : CaptureReader::Format::Detect);
    QVERIFY2(reader.isValid(), qPrintable(reader.errorText()));
    QCOMPARE(reader.warnings(), QStringList());
    const Chunks chunks = readAll(reader);
    // The content check separates the empty file, which must give no reads, from the unlisted row,
    // and keeps last() from being called on an empty list.
    if (!read.isEmpty() || content.isEmpty())
        QCOMPARE(lines(chunks), lines(read));
    else
        QCOMPARE(chunks.last().ms, 1000); // 960 bytes take exactly a second
    const CaptureReader::Summary &s = reader.summary();
    QCOMPARE(QStringLiteral("%1 ms, %2 bytes, %3 reads").arg(s.durationMs).arg(s.bytes).arg(s.records),
             summary);
}

void TestCaptureReader::summarizesDurationBytesAndGaps()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gaps.dtlog");
    // Silent for 1.2 s after opening, 1.5 s and 3 s later on; exactly 1 s is no gap.
    writeCapture(path, {{1200, "ab"}, {1700, "cde"}, {3200, "f"}, {3300, "ghij"}, {4300, "k"}, {7300, "lm"}});

    CaptureReader reader(path);
    // Read without calling next(), so the summary has to be complete once the reader is
    // constructed.
    const CaptureReader::Summary &summary = reader.summary();
    QCOMPARE(summary.durationMs, 7300);
    QCOMPARE(summary.bytes, 13);
    QCOMPARE(summary.records, 6);
    QStringList gaps;
    for (const CaptureReader::Gap &gap : summary.gaps)
        gaps << QStringLiteral("%1+%2").arg(gap.afterMs).arg(gap.lengthMs);
    // Each entry is the time the silence began plus its length. The first counts from the start of
    // the capture, and 3300 to 4300 is missing because a gap must be longer than 1000 ms.
    QCOMPARE(gaps, (QStringList{"0+1200", "1700+1500", "4300+3000"}));
    QCOMPARE(summary.backwardSteps, 0);
}

// Runs the tests under QCoreApplication, so no display is needed. The .moc include that follows is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCaptureReader)
#include "tst_CaptureReader.moc"
