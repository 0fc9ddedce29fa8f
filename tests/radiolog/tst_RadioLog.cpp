/*
 * Tests how CSV logs written by EdgeTX and OpenTX radios become recordings that the rest of the
 * program can replay. A header cell becomes a column with a quantity and a unit conversion, the
 * parsed lines become rows, and RecordingFile presents them as a CaptureReader. RecordingSeries
 * then decodes that reader into curves and a track, as it does for a receiver's capture. The main
 * test compares both ends of this path, the parsed rows and the decoded curves, with times counted
 * from the log's first row.
 */
#include "capture/CaptureReader.h"
#include "flight/QuantityCatalog.h"
#include "radiolog/RadioLog.h"
#include "radiolog/RadioLogCapture.h"
#include "radiolog/RadioLogColumn.h"
#include "radiolog/RecordingFile.h"
#include "core/SilentView.h"
#include "session/RecordingSeries.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QFile>
#include <QTest>

#include <cmath>

using Q = QuantityId;
using Kind = RadioLogColumn::Kind;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(RADIOLOG_FIXTURES "/") + QLatin1String(name);
}

// An unreadable file gives empty bytes and no error of its own; the caller's checks on the parsed
// log have to notice it.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value a quantity's curve holds at a moment of the recording.
std::optional<float> curveAt(const RecordingSeries &recording, Q id, qint64 ms)
{
    // Curves are found by the catalogue's key. A negative index means that the recording has no
    // such curve, which callers see just like a curve without a value at that moment: as an empty
    // optional.
    const int index = recording.store().indexOf(QString::fromUtf8(QuantityCatalog::entry(id).key));
    return index < 0 ? std::nullopt : recording.store().series(index).valueAtTime(ms);
}

} // namespace

// The class has no data members, so the tests share no state and may run singly or in another
// order.
class TestRadioLog : public QObject
{
    Q_OBJECT

private slots:
    void columnsFromHeaders_data();
    void columnsFromHeaders();
    void tellsRadioLogsByTheirHeader_data();
    void tellsRadioLogsByTheirHeader();
    void readsEachFirmwaresLog_data();
    void readsEachFirmwaresLog();
    void theFlightReadsBackWhatTheRadioLogged_data();
    void theFlightReadsBackWhatTheRadioLogged();
    void stuffedBytesSurviveTheFrames();
    void linesWithoutTelemetrySendNothing();
    void aLogWithoutClockEndsAtItsFileTime();
    void appendedSessionsStayApart();
    void cellCountFitsTheHighestSum_data();
    void cellCountFitsTheHighestSum();
    void refusesWhatIsNoLog();
    void theWindowsReplayOpensALog();
};

// A row gives a header cell, the kind and quantity it should yield, and a logged number with its
// value in the pilot's unit. Rows of another kind than Quantity carry Q::Count and zeros as
// fillers, which the test does not compare.
void TestRadioLog::columnsFromHeaders_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("logged");
    QTest::addColumn<double>("pilot");

    // Headers are decoded as UTF-8 because of the degree sign. The enums travel as int, which the
    // test table can store without registering them as meta types.
    const auto row = [](const char *name, const char *header, Kind kind, Q id, double logged, double pilot) {
        QTest::newRow(name) << QString::fromUtf8(header) << int(kind) << int(id) << logged << pilot;
    };
    row("Alt metres", "Alt(m)", Kind::Quantity, Q::BaroAltitude, 12.5, 12.5);
    // A foot is 0.3048 m, so 100 ft make 30.48 m.
    row("Alt feet", "Alt(ft)", Kind::Quantity, Q::BaroAltitude, 100, 30.48);
    row("GAlt", "GAlt(m)", Kind::Quantity, Q::GpsAltitude, 152, 152);
    // A knot is 1.852 km/h, the unit in which ground speed is kept.
    row("GSpd knots", "GSpd(kts)", Kind::Quantity, Q::GroundSpeed, 10, 18.52);
    row("GSpd km/h", "GSpd(kmh)", Kind::Quantity, Q::GroundSpeed, 36, 36);
    row("GSpd mph", "GSpd(mph)", Kind::Quantity, Q::GroundSpeed, 10, 16.09344);
    row("VSpd m/s", "VSpd(m/s)", Kind::Quantity, Q::VerticalSpeed, 2.5, 2.5);
    // Feet per second, converted by the same 0.3048.
    row("VSpd feet", "VSpd(f/s)", Kind::Quantity, Q::VerticalSpeed, 10, 3.048);
    row("Hdg EdgeTX degree", "Hdg(°)", Kind::Quantity, Q::Course, 270, 270);
    // The at sign takes the place of the degree sign here and must give the same column.
    row("Hdg OpenTX degree", "Hdg(@)", Kind::Quantity, Q::Course, 270, 270);
    row("Tmp1 Celsius", "Tmp1(°C)", Kind::Quantity, Q::Temperature1, 31, 31);
    row("Tmp1 OpenTX Celsius", "Tmp1(@C)", Kind::Quantity, Q::Temperature1, 31, 31);
    // (212 - 32) * 5 / 9 = 100.
    row("Tmp2 Fahrenheit", "Tmp2(@F)", Kind::Quantity, Q::Temperature2, 212, 100);
    row("VFAS", "VFAS(V)", Kind::Quantity, Q::BatteryVoltage, 12.46, 12.46);
    row("Cels as the sum", "Cels(V)", Kind::Quantity, Q::CellSum, 12.42, 12.42);
    row("Curr amps", "Curr(A)", Kind::Quantity, Q::Current, 14.2, 14.2);
    row("Curr milliamps", "Curr(mA)", Kind::Quantity, Q::Current, 1500, 1.5);
    row("Fuel", "Fuel(%)", Kind::Quantity, Q::Fuel, 80, 80);
    row("RPM", "RPM(rpm)", Kind::Quantity, Q::Rpm, 6000, 6000);
    row("AccX", "AccX(g)", Kind::Quantity, Q::AccelX, -0.25, -0.25);
    row("D-series RSSI bare", "RSSI", Kind::Quantity, Q::UplinkRssi, 82, 82);
    row("RSSI in dB", "RSSI(dB)", Kind::Quantity, Q::UplinkRssi, 82, 82);
    // The default ratio: 13.2 V is the receiver's full 255.
    row("A1 volts to the byte", "A1(V)", Kind::Quantity, Q::A1, 13.2, 255);
    // 6.6 / 13.2 * 255 = 127.5: the conversion itself does not round to a whole byte.
    row("A2 volts to the byte", "A2(V)", Kind::Quantity, Q::A2, 6.6, 127.5);
    row("GPS", "GPS", Kind::Position, Q::Count, 0, 0);
    // The label is known but knots measure no height, so the column is ignored rather than read
    // with a wrong scale.
    row("height in knots", "Alt(kts)", Kind::Ignored, Q::Count, 0, 0);
    row("unknown unit", "VFAS(xyz)", Kind::Ignored, Q::Count, 0, 0);
    row("a stick", "Rud", Kind::Ignored, Q::Count, 0, 0);
    row("a channel", "CH1(us)", Kind::Ignored, Q::Count, 0, 0);
    row("the radio's battery", "TxBat(V)", Kind::Ignored, Q::Count, 0, 0);
    row("GPS date", "Date", Kind::Ignored, Q::Count, 0, 0);
}

void TestRadioLog::columnsFromHeaders()
{
    QFETCH(QString, header);
    QFETCH(int, kind);
    QFETCH(int, quantity);
    QFETCH(double, logged);
    QFETCH(double, pilot);
    const RadioLogColumn column = RadioLogColumn::fromHeader(header);
    QCOMPARE(int(column.kind()), kind);
    // Ignored and position columns have no quantity or scale to compare.
    if (column.kind() != Kind::Quantity)
        return;
    QCOMPARE(int(column.quantity()), quantity);
    // The tolerance covers floating-point rounding in the factors, nothing more.
    QVERIFY2(std::abs(column.toPilot(logged) - pilot) < 1e-9, qPrintable(QString::number(column.toPilot(logged))));
}

void TestRadioLog::tellsRadioLogsByTheirHeader_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("radioLog");
    QTest::newRow("with a clock") << QByteArray("Date,Time,RSSI,A1(V),TxBat(V)\n2024-05-01,") << true;
    QTest::newRow("without a clock") << QByteArray("Time,RSSI,TxBat(V)\r\n123,") << true;
    // The literal is split after the mark because D is a hexadecimal digit and would otherwise be
    // taken into the escape before it.
    QTest::newRow("after a byte order mark") << QByteArray("\xEF\xBB\xBF" "Date,Time,RSSI,TxBat(V)\n") << true;
    QTest::newRow("this program's csv") << QByteArray("время,мс,Номер пакета,RSSI TX\n") << false;
    QTest::newRow("a capture") << QByteArray("\x89" "DTLOG\r\n\x01", 9) << false;
    // The length is given because the bytes include zeros, at which a plain C string would end.
    QTest::newRow("raw bytes") << QByteArray("\x7E\xFE\x10\x20\x50\x60\x00\x00\x00\x00\x7E", 11) << false;
    // A time column by itself is too common in CSV files to mark a radio log.
    QTest::newRow("time alone") << QByteArray("Time\n12\n") << false;
}

void TestRadioLog::tellsRadioLogsByTheirHeader()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, radioLog);
    QCOMPARE(RadioLog::looksLike(head), radioLog);
}

void TestRadioLog::readsEachFirmwaresLog_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("clock");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("warnings");
    // Labels that must be among the ignored ones; the log may ignore others besides.
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<qint64>("lastMinusFirstMs");

    // 30 rows have 29 steps of 500 ms between them. The cut line adds a warning but no row.
    QTest::newRow("EdgeTX, the last line cut")
        << fixture("edgetx-2.9-x9dplus.csv") << true << 30 << 1 << QStringList{"Date", "Rud", "LSW", "CH32(us)", "TxBat(V)"}
        << qint64(29 * 500);
    // The span includes the pause between the sessions: from 09:58:00 to 10:31:09.
    QTest::newRow("OpenTX, two sessions")
        << fixture("opentx-2.3-taranis.csv") << true << 20 << 0 << QStringList{"SA", "LSW", "TxBat(V)"}
        << qint64((33 * 60 + 9) * 1000);
    // Eight rows a second apart, hence 7000 ms.
    QTest::newRow("OpenTX without a clock")
        << fixture("opentx-2.2-noclock.csv") << false << 8 << 0 << QStringList{"P1", "3POS", "TxBat(V)"} << qint64(7000);
}

void TestRadioLog::readsEachFirmwaresLog()
{
    QFETCH(QString, path);
    QFETCH(bool, clock);
    QFETCH(int, rows);
    QFETCH(int, warnings);
    QFETCH(QStringList, ignored);
    QFETCH(qint64, lastMinusFirstMs);
    const RadioLog log = RadioLog::parse(contentOf(path), path);
    QVERIFY2(log.isValid(), qPrintable(log.errorText()));
    QCOMPARE(log.hasClock(), clock);
    QCOMPARE(log.rows().size(), rows);
    QCOMPARE(log.warnings().size(), warnings);
    for (const QString &label : ignored)
        QVERIFY2(log.ignoredLabels().contains(label), qPrintable(label));
    // first() and last() need a row to exist, which the row count checked above ensures.
    QCOMPARE(log.rows().last().timeMs - log.rows().first().timeMs, lastMinusFirstMs);
}

void TestRadioLog::theFlightReadsBackWhatTheRadioLogged_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("EdgeTX") << fixture("edgetx-2.9-x9dplus.csv");
    QTest::newRow("OpenTX") << fixture("opentx-2.3-taranis.csv");
    QTest::newRow("OpenTX without a clock, imperial") << fixture("opentx-2.2-noclock.csv");
}

// Every line the capture carries, decoded as a receiver's capture is: the
// quantities come back in the log's values, to the hub's resolution.
void TestRadioLog::theFlightReadsBackWhatTheRadioLogged()
{
    QFETCH(QString, path);
    // The file is read twice: the parsed rows give the expected values, and the reader below gives
    // the same log after its passage through the frames.
    const RadioLog log = RadioLog::parse(contentOf(path), path);
    const std::unique_ptr<CaptureReader> reader = RecordingFile::open(path);
    QVERIFY2(reader->isValid(), qPrintable(reader->errorText()));
    const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(*reader);
    struct Check
    {
        Q id;
        double tolerance;
    };
    // Tolerances are absolute, in the quantity's own unit: 0.006 is just over half a hundredth,
    // and 0.5 is half a whole step.
    const Check checks[] = {{Q::BaroAltitude, 0.006},  {Q::GpsAltitude, 0.006}, {Q::GroundSpeed, 0.02},
                            {Q::Course, 0.006},        {Q::VerticalSpeed, 0.006}, {Q::BatteryVoltage, 0.006},
                            {Q::Current, 0.06},        {Q::Fuel, 0.5},         {Q::Temperature1, 0.5},
                            {Q::Rpm, 30},              {Q::UplinkRssi, 0.5},   {Q::DownlinkRssi, 0.5},
                            {Q::A1, 0.5}};
    // Curves and track count their time from the log's first row, so row times are shifted by it
    // before a comparison.
    const qint64 firstMs = log.rows().first().timeMs;
    int compared = 0;
    std::optional<qint64> lastFixMs;
    for (const RadioLog::Row &row : log.rows()) {
        // A missing or zero RSSI marks a line without telemetry, which the capture does not carry.
        // Such a line leaves lastFixMs as it was, so afterwards the age of that fix decides.
        if (row.value(Q::UplinkRssi).value_or(0) <= 0)
            continue;
        const qint64 ms = row.timeMs - firstMs;
        // GPS altitude, speed and course count only while a fix is current:
        // from the line after a fix, a second or so before.
        const bool gpsCounts = row.position && lastFixMs && ms - *lastFixMs <= 1500;
        // This must follow the test above. Set earlier, it would make the first fix its own
        // predecessor, 0 ms old. With fixes at 1000 and 1500 ms, the first is not compared for GPS
        // values and the second is, being 500 ms after the first. A line with telemetry but no
        // position clears the moment.
        lastFixMs = row.position ? std::optional<qint64>(ms) : std::nullopt;
        for (const Check &check : checks) {
            if (!gpsCounts && (check.id == Q::GpsAltitude || check.id == Q::GroundSpeed || check.id == Q::Course))
                continue;
            // The radio logs one RSSI: the module's is the same.
            const Q logged = check.id == Q::DownlinkRssi ? Q::UplinkRssi : check.id;
            const std::optional<double> expected = row.value(logged);
            if (!expected)
                continue;
            const std::optional<float> got = curveAt(*recording, check.id, ms);
            // Checked before the optional is dereferenced, and with a message that names the
            // missing quantity.
            QVERIFY2(got, qPrintable(QStringLiteral("%1 at %2 ms").arg(QuantityCatalog::entry(check.id).key).arg(ms)));
            QVERIFY2(std::abs(*got - *expected) <= check.tolerance,
                     qPrintable(QStringLiteral("%1 at %2 ms: %3, logged %4")
                                    .arg(QuantityCatalog::entry(check.id).key)
                                    .arg(ms)
                                    .arg(*got)
                                    .arg(*expected)));
            ++compared;
        }
    }
    // Guards against a pass in which the skips above left little or nothing to compare.
    QVERIFY(compared > 50);
    // Each logged position is a fix of the track, within the hub's 1/10000 minute.
    qsizetype fixes = 0;
    for (const RadioLog::Row &row : log.rows()) {
        if (!row.position || row.value(Q::UplinkRssi).value_or(0) <= 0)
            continue;
        // A fix is looked up by its exact time, so a position moved to a neighbouring line fails
        // even when its coordinates fit.
        const auto &track = recording->track().fixes();
        const auto fix = std::find_if(track.begin(), track.end(),
                                      [&](const FlightTrack::Fix &f) { return f.timeMs == row.timeMs - firstMs; });
        QVERIFY2(fix != track.end(), qPrintable(QString::number(row.timeMs - firstMs)));
        // 1/10000 of a minute is 1/600000 of a degree, about 1.67e-6, just inside the limit.
        QVERIFY(std::abs(fix->latitude - row.position->latitude()) < 2e-6);
        QVERIFY(std::abs(fix->longitude - row.position->longitude()) < 2e-6);
        ++fixes;
    }
    // Equal counts show that the track has no fixes beyond those found for the rows.
    QCOMPARE(qsizetype(recording->track().fixes().size()), fixes);
    QVERIFY(fixes >= 8);
}

// 0x5E and 0x5D are the hub's own marks, 0x7E and 0x7D the link's: values
// that are those bytes still arrive as themselves.
void TestRadioLog::stuffedBytesSurviveTheFrames()
{
    // 126 and 125 are 0x7E and 0x7D, 94 and 93 are 0x5E and 0x5D. A1 reaches such a byte through
    // its scale: 6.47 / 13.2 * 255 is 124.99, sent as 125, while 6.42 gives 124.02, sent as 124.
    const QByteArray content = "Date,Time,RSSI,A1(V),Fuel(%),Tmp1(°C),Tmp2(°C),Curr(A),TxBat(V)\n"
                               "2024-05-01,10:00:00.000,126,6.47,94,93,126,12.5,8.0\n"
                               "2024-05-01,10:00:00.500,125,6.42,93,94,125,9.3,8.0\n";
    const std::unique_ptr<CaptureReader> reader = RecordingFile::fromRadioLog(content, QStringLiteral("marks.csv"), 0);
    QVERIFY2(reader->isValid(), qPrintable(reader->errorText()));
    const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(*reader);
    const struct
    {
        Q id;
        qint64 ms;
        float value;
    } expected[] = {{Q::UplinkRssi, 0, 126},   {Q::UplinkRssi, 500, 125}, {Q::A1, 0, 125},
                    {Q::A1, 500, 124},          {Q::Fuel, 0, 94},          {Q::Fuel, 500, 93},
                    {Q::Temperature1, 0, 93},   {Q::Temperature1, 500, 94}, {Q::Temperature2, 0, 126},
                    {Q::Temperature2, 500, 125}, {Q::Current, 0, 12.5f},   {Q::Current, 500, 9.3f}};
    for (const auto &e : expected) {
        const std::optional<float> got = curveAt(*recording, e.id, e.ms);
        // The whole numbers should come back exactly; the margin is for fractions such as 9.3.
        QVERIFY2(got && std::abs(*got - e.value) < 1e-3,
                 qPrintable(QStringLiteral("%1 at %2").arg(QuantityCatalog::entry(e.id).key).arg(e.ms)));
    }
}

void TestRadioLog::linesWithoutTelemetrySendNothing()
{
    // EdgeTX logs zeros and an empty GPS while no telemetry comes.
    const QByteArray content = "Date,Time,RSSI,Alt(m),GPS,VFAS(V),TxBat(V)\n"
                               "2024-05-01,10:00:00.000,0,0.0,,0.00,8.0\n"
                               "2024-05-01,10:00:01.000,70,12.0,55.000000 37.000000,12.00,8.0\n"
                               "2024-05-01,10:00:02.000,0,0.0,,0.00,8.0\n"
                               "2024-05-01,10:00:03.000,68,14.0,55.000100 37.000000,11.90,8.0\n";
    const std::unique_ptr<CaptureReader> reader = RecordingFile::fromRadioLog(content, QStringLiteral("lost.csv"), 0);
    QVERIFY(reader->isValid());
    // Of the four lines, the two with an RSSI of 0 make no record.
    QCOMPARE(reader->summary().records, qint64(2));
    const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(*reader);
    const int voltage = recording->store().indexOf(QStringLiteral("flight.batteryVoltage"));
    // A negative index must not reach series() below.
    QVERIFY(voltage >= 0);
    const Series &series = recording->store().series(voltage);
    // Two samples, not four: the logged 0.00 V must not appear as a collapse of the battery.
    QCOMPARE(series.size(), qint64(2));
    QCOMPARE(series.valueAt(0), 12.0f);
    QCOMPARE(series.valueAt(1), 11.9f);
    QCOMPARE(qsizetype(recording->track().fixes().size()), qsizetype(2));
}

// Such a log tells how far its lines are apart but not when they were written. The last line is
// therefore placed at the time the file was last written, and the start is counted back from
// there.
void TestRadioLog::aLogWithoutClockEndsAtItsFileTime()
{
    const QString path = fixture("opentx-2.2-noclock.csv");
    const qint64 lastWritten = 1'717'000'000'000;
    const std::unique_ptr<CaptureReader> reader = RecordingFile::fromRadioLog(contentOf(path), path, lastWritten);
    QVERIFY(reader->isValid());
    // 100 ticks of 10 ms a line.
    QCOMPARE(reader->startUtcMs(), lastWritten - 7000);
    // Eight lines have seven steps of 1000 ms between them.
    QCOMPARE(reader->summary().durationMs, qint64(7000));
}

void TestRadioLog::appendedSessionsStayApart()
{
    const std::unique_ptr<CaptureReader> reader = RecordingFile::open(fixture("opentx-2.3-taranis.csv"));
    QVERIFY(reader->isValid());
    // A QDateTime built without a zone is local time, which is how the radio's clock is read.
    QCOMPARE(reader->startUtcMs(), QDateTime(QDate(2024, 6, 2), QTime(9, 58, 0)).toMSecsSinceEpoch());
    QCOMPARE(reader->summary().gapCount, qint64(1));
    // The first session runs from 0 to 9000 ms, and the gap is placed at its end.
    QCOMPARE(reader->summary().gaps.first().afterMs, qint64(9000));
    // The second session starts 33 minutes after the first, at 10:31:00. Less the 9 s already
    // flown, 1980 - 9 leaves a gap of 1971 s.
    QCOMPARE(reader->summary().gaps.first().lengthMs, qint64((33 * 60 - 9) * 1000));
}

// The sum is the highest one logged, so a cell may be full or well below it. The 4S HV row fixes
// how high a cell may go: 17.4 V is 4.35 V a cell over four, whereas a limit of 4.2 V would make
// it five. The storage row, 3.8 V a cell over three, must not fall to two.
void TestRadioLog::cellCountFitsTheHighestSum_data()
{
    QTest::addColumn<double>("sum");
    QTest::addColumn<int>("cells");
    QTest::newRow("1S full") << 4.2 << 1;
    QTest::newRow("2S full") << 8.4 << 2;
    QTest::newRow("3S full") << 12.6 << 3;
    QTest::newRow("3S storage") << 11.4 << 3;
    QTest::newRow("4S HV full") << 17.4 << 4;
    QTest::newRow("6S full") << 25.2 << 6;
    // Without any voltage the count is still 1, never a zero that a division could meet.
    QTest::newRow("nothing logged") << 0.0 << 1;
}

void TestRadioLog::cellCountFitsTheHighestSum()
{
    QFETCH(double, sum);
    QFETCH(int, cells);
    QCOMPARE(RadioLogCapture::cellCount(sum), cells);
}

void TestRadioLog::refusesWhatIsNoLog()
{
    // The header is a proper one, so the refusal must come from the absence of lines.
    const std::unique_ptr<CaptureReader> headerOnly =
        RecordingFile::fromRadioLog("Date,Time,RSSI,TxBat(V)\n", QStringLiteral("empty.csv"), 0);
    // A failure still returns a reader, which is invalid and carries the reason in errorText().
    QVERIFY(!headerOnly->isValid());
    QVERIFY2(headerOnly->errorText().contains(QStringLiteral("нет ни одной строки")), qPrintable(headerOnly->errorText()));
    const std::unique_ptr<CaptureReader> notALog =
        RecordingFile::fromRadioLog("hello,world\n", QStringLiteral("other.csv"), 0);
    QVERIFY(!notALog->isValid());
    // The message names both the file and the line at fault.
    QVERIFY2(notALog->errorText().contains(QStringLiteral("other.csv, строка 1")), qPrintable(notALog->errorText()));
}

// "Открыть запись…" goes through the session's replay, as a capture does:
// the replay's length and, for the plots and the map, the whole log's curves.
void TestRadioLog::theWindowsReplayOpensALog()
{
    // The view is declared before the session that refers to it, so it is destroyed after it.
    SilentView view;
    TelemetrySession session(view);
    QString error;
    QVERIFY2(session.startReplay(fixture("edgetx-2.9-x9dplus.csv"), &error), qPrintable(error));
    QVERIFY(session.replay());
    QCOMPARE(session.replay()->durationMs(), qint64(14000));
    // The curves need not be there when startReplay returns, so the event loop is run until they
    // arrive or the wait times out.
    QTRY_VERIFY(session.recordingSeries());
    // 26 is the number of the log's lines with both telemetry and a position.
    QCOMPARE(qsizetype(session.recordingSeries()->track().fixes().size()), qsizetype(26));
    // A missing file must be refused by the return value even while another replay is open.
    QVERIFY(!session.startReplay(fixture("missing.csv"), &error));
    session.close();
}

QTEST_GUILESS_MAIN(TestRadioLog)
#include "tst_RadioLog.moc"
