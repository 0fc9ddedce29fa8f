// The command line on captures whose stamps a garbled delta sent far ahead,
// up to the end of the 64-bit range: the alarm journal is done in time
// proportional to the records, and the exports, the tracks, info's link loss
// and the report give every moment a defined time.

#include "CliRun.h"
#include "SimulatedFlight.h"

#include "capture/CaptureFormat.h"
#include "capture/CaptureWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// 2026-12-12T14:03:22.000Z
constexpr qint64 StartUtcMs = 1'797'084'202'000;
// Adding StartUtcMs to a stamp this high would pass the 64-bit range, so the rows built on it test
// moments that a plain sum of start and offset can't hold.
constexpr qint64 Highest = std::numeric_limits<qint64>::max();
constexpr qint64 PeriodMs = 40;
constexpr int FramesBefore = 75;
constexpr int FramesAfter = 10;
// The offset of the last frame before the jump: 75 frames, the first at 0, give 74 * 40 = 2960 ms,
// which is 14:03:24.960 by the capture's clock.
constexpr qint64 LastBeforeMs = (FramesBefore - 1) * PeriodMs;

// The bytes are the same at each call, so the records of captureWithJump differ in nothing but
// their time deltas.
QByteArray linkFrame()
{
    return QByteArray::fromHex("7EFE64645A5F000000007E");
}

// Encodes one record by hand: a byte with the delta's code in the high four bits and the length's
// code in the low four, then the two values as varints, then the payload. Zigzag folds the sign
// into the low bit, so a negative delta stays short too.
QByteArray record(qint64 deltaMs, const QByteArray &bytes)
{
    QByteArray out(1, char(CaptureFormat::DeltaFollows << 4 | CaptureFormat::LengthFollows));
    CaptureFormat::appendVarint(out, CaptureFormat::zigzag(deltaMs));
    CaptureFormat::appendVarint(out, quint64(bytes.size()));
    return out + bytes;
}

// Frames every 40 ms for 3 s, then one step of `jumpMs`, then 10 more.
QByteArray captureWithJump(qint64 jumpMs)
{
    QByteArray out(CaptureFormat::Magic, CaptureFormat::MagicSize);
    out += char(CaptureFormat::Version);
    // The start time goes in lowest byte first; the shift takes 8 more bits at each step, and the
    // cast to quint64 keeps it a shift of unsigned bits.
    for (int i = 0; i < CaptureFormat::StartTimeSize; ++i)
        out += char(quint64(StartUtcMs) >> (8 * i));
    out += char(1);
    out += 'x';
    for (int i = 0; i < FramesBefore + FramesAfter; ++i) {
        // Deltas count from the record before, so a single large one moves all that follow it.
        // Frame 74 is at 2960 ms, frame 75 at 2960 + jumpMs, and frame 84, the last, 9 * 40 = 360
        // ms after that.
        const qint64 delta = i == 0 ? 0 : i == FramesBefore ? jumpMs : PeriodMs;
        out += record(delta, linkFrame());
    }
    return out;
}

// The defaults give a flight cut at 3 s with no extra link frame; a test names just the field it
// changes.
struct FlightShape
{
    qint64 beforeMs = 3000;
    // One more link frame this long before the last read, so the link reads
    // as lost at a moment on the jump's far side.
    qint64 lostBeforeEndMs = 0;
};

// A simulated flight's first `beforeMs`, then its next second of reads moved
// on by `jumpMs` or, with none, to end at the range's last millisecond.
QString writeFlight(const QString &path, std::optional<qint64> jumpMs, const FlightShape &shape = {})
{
    const qint64 beforeMs = shape.beforeMs;
    std::vector<SimulatedFlight::Chunk> chunks = SimulatedFlight::run(1, beforeMs + 1000).chunks;
    CaptureWriter writer;
    // The check for no chunks has to come before chunks.back() below. As with the other exits, the
    // result is a failure's text, and an empty string means the capture was written.
    if (chunks.empty() || !writer.open(path, QStringLiteral("x"), StartUtcMs, 0))
        return QStringLiteral("cannot write ") + path;
    const qint64 lastMs = chunks.back().ms;
    for (const SimulatedFlight::Chunk &chunk : chunks) {
        // Chunks up to beforeMs keep their stamps. Later ones move together, so the spacing among
        // them stays: with no jump given, the last chunk lands on Highest and one 200 ms earlier
        // on Highest - 200.
        qint64 ms = chunk.ms;
        if (ms > beforeMs)
            ms = jumpMs ? ms + *jumpMs : Highest - (lastMs - ms);
        if (const QString failure = writer.append(chunk.bytes, ms); !failure.isEmpty())
            return failure;
    }
    if (shape.lostBeforeEndMs > 0) {
        // Where the last chunk ended up after the move. The extra frame is appended after that
        // chunk but stamped earlier, so with 5000 the capture's last step goes 5 s back in time.
        const qint64 endMs = jumpMs ? lastMs + *jumpMs : Highest;
        if (const QString failure = writer.append(linkFrame(), endMs - shape.lostBeforeEndMs); !failure.isEmpty())
            return failure;
    }
    return writer.close();
}

// The moments the program prints as times of day are UTC ones.
CliRun runInUtc(const QStringList &arguments)
{
    // The zone is set for the child process alone, on top of the inherited environment. Without it
    // the expected 14:03:26.460 would shift with the zone of the machine that runs the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return CliRun::of(arguments, {}, environment);
}

CliRun decode(const QString &capture, const QString &format)
{
    // The dash sends the export to standard output, where the tests read it from run.out and no
    // output file has to be named or removed.
    return runInUtc({QStringLiteral("decode"), capture, QStringLiteral("--format"), format, QStringLiteral("-o"),
                     QStringLiteral("-")});
}

// The first page's text, as pdftotext reads it, on one line.
QString firstPage(const QString &pdf)
{
    // simplified() turns line breaks into single spaces, so a caption and its value on the next
    // line can be matched as one phrase. If pdftotext fails the text is empty, and the caller's
    // contains() checks fail with it.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    const CliRun run = CliRun::finish(process);
    return run.exitCode == 0 ? QString::fromUtf8(run.out).simplified() : QString();
}

QList<QByteArray> linesOf(const QByteArray &out)
{
    // Output that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". Dropping it makes last() the last real row; one piece at most is dropped, so a blank
    // line before it would still show.
    QList<QByteArray> lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Qt Test runs initTestCase first, then each test once per row of the table its _data slot fills.
// The tests share one temporary directory, so captures are kept apart by names made from the jump,
// the format or the test.
class TestCliGarbledTimes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void alarmJournalEnds_data();
    void alarmJournalEnds();
    void exportsGiveDefinedTimes_data();
    void exportsGiveDefinedTimes();
    void tracksGiveDefinedTimes_data();
    void tracksGiveDefinedTimes();
    void infoTellsTheLinkLoss_data();
    void infoTellsTheLinkLoss();
    void reportGivesDefinedMoments_data();
    void reportGivesDefinedMoments();
    void logbookScanEnds();

private:
    QString write(qint64 jumpMs);
    QString flight(const QString &name, bool toTheEnd, const FlightShape &shape);

    QTemporaryDir m_dir;
};

// Returns the path, or an empty string if the file can't be opened or written. The jump is part of
// the name, so a second call with the same jump rewrites the same bytes. The local QFile closes on
// return, before the program under test opens the capture.
QString TestCliGarbledTimes::write(qint64 jumpMs)
{
    const QString path = m_dir.filePath(QStringLiteral("jump-%1.dtlog").arg(jumpMs));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(captureWithJump(jumpMs)) < 0)
        return QString();
    return path;
}

// A flight of writeFlight's, an hour on or to the range's end.
QString TestCliGarbledTimes::flight(const QString &name, bool toTheEnd, const FlightShape &shape)
{
    // The suffix keeps the two rows of one test in separate files, while the name keeps the tests
    // apart.
    const QString path = m_dir.filePath(name + (toTheEnd ? QStringLiteral("-end") : QStringLiteral("-hour")) +
                                        QStringLiteral(".dtlog"));
    const QString failure =
        writeFlight(path, toTheEnd ? std::nullopt : std::optional<qint64>(3'600'000), shape);
    return failure.isEmpty() ? path : QString();
}

void TestCliGarbledTimes::alarmJournalEnds_data()
{
    QTest::addColumn<qint64>("jumpMs");
    QTest::addColumn<QString>("backAt");
    // The link is lost 1.5 s after its last frame before the jump.
    QTest::newRow("an hour") << qint64(3'600'000) << "15:03:24.960";
    // The stamp itself fits: Highest - 10^12 + 2960. Adding the start, about 1.8 * 10^12, does
    // not, so the journal is expected to show the time of day of the last moment of the year 9999.
    QTest::newRow("near the range's end") << Highest - 1'000'000'000'000 << "23:59:59.999";
    // Chosen so the tenth frame after the jump is exactly at the limit: 2960 + jumpMs + 9 * 40 =
    // Highest. One millisecond more would overflow the stamp itself.
    QTest::newRow("to the range's last millisecond")
        << Highest - LastBeforeMs - (FramesAfter - 1) * PeriodMs << "23:59:59.999";
}

void TestCliGarbledTimes::alarmJournalEnds()
{
    QFETCH(qint64, jumpMs);
    QFETCH(QString, backAt);
    const QString capture = write(jumpMs);
    QVERIFY(!capture.isEmpty());
    const CliRun run = decode(capture, QStringLiteral("alarms"));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The alarm's time depends on the frames before the jump alone, 14:03:24.960 + 1.5 s, so it is
    // the same in each row although no record lies there. Clearing and recovery both take the time
    // of the first frame after the jump.
    const QStringList expected{QStringLiteral("14:03:26.460 Телеметрия потеряна: тревога"),
                               backAt + QStringLiteral(" Телеметрия потеряна: снята"),
                               backAt + QStringLiteral(" Телеметрия восстановлена")};
    QCOMPARE(QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts), expected);
}

void TestCliGarbledTimes::exportsGiveDefinedTimes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<QByteArray>("lastTime");
    // Two formats by two distances make four rows. The hour's time is cut after the tens of
    // seconds, since the last read falls somewhere from 15:03:25 to 15:03:26.
    for (const char *format : {"csv", "jsonl"}) {
        // 3 to 4 s into the flight, an hour on.
        QTest::addRow("%s, an hour", format) << QString::fromLatin1(format) << false
                                             << QByteArray("2026-12-12T15:03:2");
        QTest::addRow("%s, past the range", format) << QString::fromLatin1(format) << true
                                                    << QByteArray("9999-12-31T23:59:59.999Z");
    }
}

void TestCliGarbledTimes::exportsGiveDefinedTimes()
{
    QFETCH(QString, format);
    QFETCH(bool, toTheEnd);
    QFETCH(QByteArray, lastTime);
    const QString capture = m_dir.filePath(format + (toTheEnd ? QStringLiteral("-end") : QStringLiteral("-hour")) +
                                           QStringLiteral(".dtlog"));
    QCOMPARE(writeFlight(capture, toTheEnd ? std::nullopt : std::optional<qint64>(3'600'000)), QString());
    const CliRun run = decode(capture, format);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = linesOf(run.out);
    QVERIFY2(lines.size() > 2, run.out.constData());
    // The rows before the jump keep their ordinary times.
    QVERIFY2(lines[1].contains("2026-12-12T14:03:2"), lines[1].constData());
    QVERIFY2(lines.last().contains(lastTime), lines.last().constData());
}

void TestCliGarbledTimes::tracksGiveDefinedTimes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<QByteArray>("farTime");
    QTest::addColumn<QByteArray>("closing");
    // The closing tag goes into the row because the test wants the output to end with it: a track
    // broken off at the far point would otherwise pass on its times alone.
    for (const auto &[format, closing] : {std::pair{"gpx", "</gpx>\n"}, std::pair{"kml", "</kml>\n"}}) {
        QTest::addRow("%s, an hour", format) << QString::fromLatin1(format) << false
                                             << QByteArray("2026-12-12T15:03:2") << QByteArray(closing);
        QTest::addRow("%s, past the range", format) << QString::fromLatin1(format) << true
                                                    << QByteArray("9999-12-31T23:59:59.999Z") << QByteArray(closing);
    }
}

// The points on both sides of the jump keep their own times.
void TestCliGarbledTimes::tracksGiveDefinedTimes()
{
    QFETCH(QString, format);
    QFETCH(bool, toTheEnd);
    QFETCH(QByteArray, farTime);
    QFETCH(QByteArray, closing);
    // Seven seconds before the jump end at 14:03:29, so these points still match the prefix
    // 14:03:2. The moved second starts at 15:03:29, which matches its own prefix in the same way.
    const QString capture = flight(format, toTheEnd, {.beforeMs = 7000});
    QVERIFY(!capture.isEmpty());
    const CliRun run = decode(capture, format);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.endsWith(closing), run.out.constData());
    const qsizetype near = run.out.indexOf("2026-12-12T14:03:2");
    QVERIFY2(near >= 0, run.out.constData());
    // The search starts at the near time, so the far one must come after it in the document. A
    // time that isn't found gives -1, which fails the same comparison.
    QVERIFY2(run.out.indexOf(farTime, near) > near, run.out.constData());
}

void TestCliGarbledTimes::infoTellsTheLinkLoss_data()
{
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<QString>("lostAt");
    // The last link frame 5 s before the last read: 3 to 4 s into the flight, less 5 s.
    QTest::newRow("an hour") << false << QStringLiteral("15:03:2");
    QTest::newRow("past the range") << true << QStringLiteral("23:59:59");
}

void TestCliGarbledTimes::infoTellsTheLinkLoss()
{
    QFETCH(bool, toTheEnd);
    QFETCH(QString, lostAt);
    // The extra frame is 5 s before the end, so an hour on it falls at 15:03:20 to 15:03:21. At
    // the range's end its moment still lies past the year 9999, and the last printable time is
    // expected.
    const QString capture = flight(QStringLiteral("lost"), toTheEnd, {.lostBeforeEndMs = 5000});
    QVERIFY(!capture.isEmpty());
    const CliRun run = runInUtc({QStringLiteral("info"), capture});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.contains(QStringLiteral("диагноз: Связь с моделью потеряна в ") + lostAt), qPrintable(out));
}

void TestCliGarbledTimes::reportGivesDefinedMoments_data()
{
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<QString>("end");
    QTest::newRow("an hour") << false << QStringLiteral("12.12.2026 15:03:2");
    QTest::newRow("past the range") << true << QStringLiteral("31.12.9999 23:59:59");
}

void TestCliGarbledTimes::reportGivesDefinedMoments()
{
    QFETCH(bool, toTheEnd);
    QFETCH(QString, end);
    // The PDF is read through an outside tool, so without it the row is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString capture = flight(QStringLiteral("report"), toTheEnd, {});
    QVERIFY(!capture.isEmpty());
    const QString pdf = capture + QStringLiteral(".pdf");
    const CliRun run = runInUtc({QStringLiteral("report"), capture, QStringLiteral("-o"), pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString page = firstPage(pdf);
    // The start must stay the ordinary one even when the end is at the limit, so a far stamp may
    // not disturb the moment before the jump.
    QVERIFY2(page.contains(QStringLiteral("Начало 12.12.2026 14:03:22")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("Конец ") + end), qPrintable(page));
}

// The logbook's scan runs the alarms over each capture as well, without ticks.
void TestCliGarbledTimes::logbookScanEnds()
{
    QDir folder(m_dir.filePath(QStringLiteral("logbook")));
    // mkpath(".") creates the folder itself. The captures get a folder of their own because m_dir
    // also holds files from the other tests, which would change the count below.
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (const qint64 jumpMs : {qint64(3'600'000), Highest - 1'000'000'000'000,
                                Highest - LastBeforeMs - (FramesAfter - 1) * PeriodMs}) {
        const QString capture = write(jumpMs);
        QVERIFY(!capture.isEmpty());
        QVERIFY(QFile::copy(capture, folder.filePath(QFileInfo(capture).fileName())));
    }
    const CliRun scan = CliRun::of({QStringLiteral("logbook"), QStringLiteral("scan"), folder.path(),
                                    QStringLiteral("--db"), m_dir.filePath(QStringLiteral("logbook.sqlite"))});
    QCOMPARE(scan.err, QString());
    QCOMPARE(scan.exitCode, 0);
    // Three new captures means that none of the jumps kept its file from being taken in. No time
    // of day is compared, so this run needs no fixed zone.
    QVERIFY2(scan.out.contains("Новых захватов: 3"), scan.out.constData());
}

QTEST_GUILESS_MAIN(TestCliGarbledTimes)
#include "tst_CliGarbledTimes.moc"
