// Raw bytes are timed by the sender's clock in the stream when there is one:
// a simulated flight at the pace its receiver really sent lasts as long as it
// was simulated, whatever that pace; a flight controller's uptime counts the
// same across its hourly wrap; without a clock, or when told, the pace is
// the line's or the user's.

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "capture/CaptureReader.h"
#include "capture/RawPaceEstimator.h"
#include "capture/RecordingStart.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>

namespace {

// 14 June 2024, 11:58:40 UTC: the simulator's start.
constexpr qint64 SimStartUtcMs = 1'718'366'320'000;

// Collects the receiver's bytes; without link status frames if asked, which
// leaves the flight's own clock at a slower pace.
struct BufferSink : dtsim::StreamSink
{
    explicit BufferSink(bool keepLinkStatus) : keepLinkStatus(keepLinkStatus) {}
    void write(const std::uint8_t *data, std::size_t size) override
    {
        lastWrite = bytes.size();
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    void linkStatusSent(const dtsim::LinkValues &) override
    {
        if (!keepLinkStatus)
            bytes.truncate(lastWrite);
    }
    bool keepLinkStatus;
    qsizetype lastWrite = 0;
    QByteArray bytes;
};

QByteArray simulatedFlight(qint64 seconds, bool keepLinkStatus)
{
    dtsim::ReceiverSimulator sim(4);
    BufferSink sink(keepLinkStatus);
    sim.runUntil(seconds * 1'000'000, sink);
    return sink.bytes;
}

void appendLinkStatus(QByteArray &out)
{
    out.append(QByteArray::fromHex("7efe64457c8000000000") + '\x7e');
}

// One user-data frame per hub frame half: 0x5E, ID, value, 0x5E in two frames.
void appendHubFrame(QByteArray &out, int id, int value)
{
    const QByteArray hub = QByteArray(1, '\x5e') + char(id) + char(value & 0xff) + char(value >> 8) + '\x5e';
    for (int at = 0; at < hub.size(); at += 3) {
        const QByteArray part = hub.mid(at, 3);
        QByteArray frame = QByteArray::fromHex("7efd");
        frame += char(part.size());
        frame += '\0';
        frame += part.leftJustified(6, '\0');
        frame += '\x7e';
        out += frame;
    }
}

// A Betaflight-like stream: uptime minutes << 8 in 0x17 (hour byte 0) and
// seconds in 0x18 every 5 s, starting at `uptimeS`, link status frames
// filling the line to `bytesPerSecond`.
QByteArray uptimeStream(int uptimeS, int seconds, double bytesPerSecond)
{
    QByteArray out;
    for (int t = 0; t <= seconds; ++t) {
        while (out.size() < qsizetype(std::lround(t * bytesPerSecond)))
            appendLinkStatus(out);
        if (t % 5 == 0) {
            const int up = uptimeS + t;
            appendHubFrame(out, 0x17, (up / 60 % 60) << 8);
            appendHubFrame(out, 0x18, up % 60);
        }
    }
    return out;
}

bool within(double got, double want, double fraction)
{
    return std::abs(got - want) <= std::abs(want) * fraction;
}

} // namespace

class TestRawPace : public QObject
{
    Q_OBJECT

private slots:
    void simulatedFlightLastsAsLongAsSimulated_data();
    void simulatedFlightLastsAsLongAsSimulated();
    void uptimeCountsAcrossTheHour();
    void withoutAClockTheLineRateIsAssumed_data();
    void withoutAClockTheLineRateIsAssumed();
    void givenTimingOverridesTheStream();
    void piecesGiveThePaceOfTheWhole_data();
    void piecesGiveThePaceOfTheWhole();
};

void TestRawPace::simulatedFlightLastsAsLongAsSimulated_data()
{
    QTest::addColumn<bool>("keepLinkStatus");
    QTest::newRow("as the receiver sent it") << true;
    QTest::newRow("user data only") << false;
}

void TestRawPace::simulatedFlightLastsAsLongAsSimulated()
{
    QFETCH(bool, keepLinkStatus);
    constexpr qint64 Seconds = 300;
    const QByteArray bytes = simulatedFlight(Seconds, keepLinkStatus);
    const double truePace = double(bytes.size()) / Seconds;
    // Far enough from the line rate that 960 would be a visible error.
    QVERIFY2(truePace < 940, qPrintable(QString::number(truePace)));

    const CaptureReader reader(bytes, QStringLiteral("flight.bin"));
    QVERIFY(reader.isRaw());
    QCOMPARE(reader.rawPace().source, RawPace::Source::GpsTime);
    QVERIFY2(within(reader.rawPace().bytesPerSecond, truePace, 0.02),
             qPrintable(QStringLiteral("%1 against %2").arg(reader.rawPace().bytesPerSecond).arg(truePace)));
    QVERIFY2(within(double(reader.summary().durationMs), Seconds * 1000.0, 0.02),
             qPrintable(QString::number(reader.summary().durationMs)));
    // Dated by the GPS clock, not by the file: within the clock's whole
    // seconds and the hub's queue.
    QVERIFY2(std::abs(reader.rawPace().startUtcMs - SimStartUtcMs) <= 2000,
             qPrintable(QString::number(reader.rawPace().startUtcMs - SimStartUtcMs)));
    QCOMPARE(RecordingStart::utcMs(reader, QStringLiteral("/nonexistent/flight.bin")),
             reader.rawPace().startUtcMs);

    // The stamps follow the same pace, to the last record.
    CaptureReader playing(bytes, QStringLiteral("flight.bin"));
    CaptureReader::Record record;
    qint64 lastMs = -1;
    while (playing.next(record)) {
        QVERIFY(record.receivedMs >= lastMs);
        lastMs = record.receivedMs;
    }
    QCOMPARE(lastMs, reader.summary().durationMs);
}

void TestRawPace::uptimeCountsAcrossTheHour()
{
    // From 0:59:40 of uptime the minutes wrap from 59 to 0 after 20 s; on
    // either side alone the clock runs too short a span to time by.
    constexpr int Seconds = 36;
    constexpr double Pace = 500;
    const QByteArray bytes = uptimeStream(59 * 60 + 40, Seconds, Pace);
    const CaptureReader reader(bytes, QStringLiteral("bf.bin"));
    QCOMPARE(reader.rawPace().source, RawPace::Source::Uptime);
    QVERIFY2(within(reader.rawPace().bytesPerSecond, Pace, 0.02),
             qPrintable(QString::number(reader.rawPace().bytesPerSecond)));
    QVERIFY2(within(double(reader.summary().durationMs), Seconds * 1000.0, 0.02),
             qPrintable(QString::number(reader.summary().durationMs)));
    // Uptime says nothing of the date.
    QCOMPARE(reader.rawPace().startUtcMs, -1);
    QCOMPARE(reader.rawPace().text(), QStringLiteral("по времени работы полётного контроллера, 500 байт/с"));
}

void TestRawPace::withoutAClockTheLineRateIsAssumed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray links;
    for (int i = 0; i < 3000; ++i)
        appendLinkStatus(links);
    QTest::newRow("link status frames only") << links;
    // Two clock readings 5 s apart: too short a span to time anything by.
    QTest::newRow("too short a clock") << uptimeStream(0, 5, 500);
    // Readings every 5 s but 20 000 bytes apart: no 9600 baud line is that fast.
    QTest::newRow("an impossible pace") << uptimeStream(0, 60, 4000);
    QTest::newRow("garbage") << QByteArray(5000, '\x5e');
}

void TestRawPace::withoutAClockTheLineRateIsAssumed()
{
    QFETCH(QByteArray, bytes);
    const CaptureReader reader(bytes, QStringLiteral("line.bin"));
    QCOMPARE(reader.rawPace().source, RawPace::Source::LineRate);
    QCOMPARE(reader.rawPace().bytesPerSecond, 960.0);
    QCOMPARE(reader.rawPace().startUtcMs, -1);
    QCOMPARE(reader.summary().durationMs, qint64(bytes.size()) * 1000 / 960);
    QCOMPARE(reader.rawPace().text(), QStringLiteral("принят 960 байт/с (в записи нет времени)"));
}

void TestRawPace::givenTimingOverridesTheStream()
{
    const QByteArray bytes = simulatedFlight(60, true);
    RawTiming timing;
    timing.bytesPerSecond = 400;
    timing.start = QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc());
    const CaptureReader reader(bytes, QStringLiteral("flight.bin"), CaptureReader::Format::Detect, timing);
    QCOMPARE(reader.rawPace().source, RawPace::Source::Given);
    QCOMPARE(reader.summary().durationMs, qint64(bytes.size()) * 1000 / 400);
    QCOMPARE(RecordingStart::utcMs(reader, QString()), timing.start.toMSecsSinceEpoch());

    // A time of day alone keeps the day the clock in the stream gives.
    timing.bytesPerSecond = 0;
    timing.start = QDateTime(QDate(2000, 1, 1), QTime(10, 0), QTimeZone::utc());
    timing.startHasDate = false;
    const CaptureReader dated(bytes, QStringLiteral("flight.bin"), CaptureReader::Format::Detect, timing);
    QCOMPARE(dated.rawPace().source, RawPace::Source::GpsTime);
    QCOMPARE(RecordingStart::utcMs(dated, QString()),
             QDateTime(QDate(2024, 6, 14), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

void TestRawPace::piecesGiveThePaceOfTheWhole_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("bytes one by one") << 1;
    QTest::newRow("pieces across frames") << 7;
    QTest::newRow("the reader's buffer") << int(CaptureReader::BufferBytes);
}

// A frame cut between two pieces counts as if it came whole; the reader of a
// file longer than its buffer gets the same pace as the whole bytes give.
void TestRawPace::piecesGiveThePaceOfTheWhole()
{
    QFETCH(int, piece);
    const QByteArray bytes = simulatedFlight(600, true);
    QVERIFY(bytes.size() > 2 * CaptureReader::BufferBytes);
    const std::optional<RawPace> whole = RawPaceEstimator::estimate(bytes);
    QVERIFY(whole);
    RawPaceEstimator estimator;
    for (qsizetype i = 0; i < bytes.size(); i += piece)
        estimator.feed(QByteArrayView(bytes).sliced(i, std::min<qsizetype>(piece, bytes.size() - i)));
    const std::optional<RawPace> pieces = estimator.result();
    QVERIFY(pieces);
    QCOMPARE(pieces->bytesPerSecond, whole->bytesPerSecond);
    QCOMPARE(pieces->startUtcMs, whole->startUtcMs);
    QCOMPARE(pieces->source, whole->source);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flight.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const CaptureReader reader(path);
    QCOMPARE(reader.rawPace().bytesPerSecond, whole->bytesPerSecond);
    QCOMPARE(reader.rawPace().startUtcMs, whole->startUtcMs);
}

QTEST_GUILESS_MAIN(TestRawPace)
#include "tst_RawPace.moc"
