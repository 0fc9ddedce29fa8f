// FlightState fed hub frames as the core publishes them: every quantity's
// scale, the pairing of two-part values, cells, the GPS update, bad input,
// staleness, home, charge, link and the flight summary.

#include "HubFrameScript.h"
#include "flight/FlightState.h"

#include <QTest>

#include <cmath>

using Measure = FlightState::Measure;

namespace {

// Expected times below are built from this step, such as the stamp of the sixth frame of a fix, 5
// * StepMs after the first.
constexpr qint64 StepMs = HubFrameScript::StepMs;
// (time ms, current in 0.1 A)
using CurrentSamples = QList<QPair<qint64, int>>;

// Returns the time one step after the last frame, so a test can chain calls through t, or pass t +
// 1000 to leave a gap of a second between updates.
qint64 feed(FlightState &state, const QString &frames, qint64 startMs = 0)
{
    return HubFrameScript::play(frames, startMs, [&state](const HubFrameSample &frame) { state.hubFrame(frame); });
}

// One GPS update as Betaflight and ArduPilot send it: latitude, N/S, longitude, E/W.
QString gpsUpdate(int latWhole, int latPart, char ns, int lonWhole, int lonPart, char ew)
{
    // The trailing space lets updates and other frames be joined with a plain +; the player skips
    // empty parts, so a doubled or final space does no harm.
    return QStringLiteral("13:%1 1B:%2 23:%3 12:%4 1A:%5 22:%6 ")
        .arg(latWhole)
        .arg(latPart)
        .arg(QChar(ns))
        .arg(lonWhole)
        .arg(lonPart)
        .arg(QChar(ew));
}

// A cell frame's word: index in the first byte's high half, 1/500 V in twelve bits.
int cellWord(int index, double volts)
{
    // Rounding matters because a product such as 4.1 * 500 need not come out as a whole number in
    // binary. 4.2 V is 2100 steps, 0x834; with index 1 the low byte is 0x18 and the high byte
    // 0x34, so the word is 0x3418, or 13336.
    const int steps = int(std::lround(volts * 500));
    // The low byte of the steps sits on top, so many voltages set the sign bit: 3.9 V in cell 0 is
    // 0x9E07, written as -25081. The frame value is a qint16, and the script has to carry that
    // same signed number.
    return qint16(quint16((index << 4 | steps >> 8) | (steps & 0xFF) << 8));
}

// Frames keep the order of the list and an index may repeat, which is how the cases below close a
// round or break one.
QString cellFrames(const QList<QPair<int, double>> &cells)
{
    QString s;
    for (const auto &[index, volts] : cells)
        s += QStringLiteral("06:%1 ").arg(cellWord(index, volts));
    return s;
}

// Home in the Moscow region, as the simulator flies.
const QString HomeFix = gpsUpdate(5545, 2000, 'N', 3737, 5000, 'E');

} // namespace

// Each test slot builds a fresh FlightState, or a bare Quantity or GeoPoint, so no case depends on
// another. A slot ending in _data fills the table for the slot of the same name, which Qt Test
// then runs once per row; QFETCH finds a column by its name and type, so both must match. Time
// comes from the frame stamps and from arguments, not from a clock, which lets limits be checked
// to the millisecond.
class TestFlightState : public QObject
{
    Q_OBJECT

private slots:
    void scales_data();
    void scales();
    void pairing_data();
    void pairing();
    void cells_data();
    void cells();
    void position_data();
    void position();
    void gpsValuesCountOnlyWithFix();
    void staleness_data();
    void staleness();
    void staleRuleOfItsOwn_data();
    void staleRuleOfItsOwn();
    void positionOutlivesTheLink();
    void homeDistanceAndBearing_data();
    void homeDistanceAndBearing();
    void homeMovesAndAltitudeAboveIt();
    void chargeIntegration_data();
    void chargeIntegration();
    void gpsDateTime_data();
    void gpsDateTime();
    void link();
    void summary();
    void resetForgetsTheConnectionButNotTheSettings();
};

void TestFlightState::scales_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("measure");
    QTest::addColumn<double>("expected");

    // The measure travels as an int because that column is declared as int; scales() casts it
    // back.
    const auto row = [](const char *name, const QString &frames, Measure m, double v) {
        QTest::newRow(name) << frames << int(m) << v;
    };
    // FAS: pack × 110/210, whole volts then tenths.
    row("FAS 0x3A + 0x3B", "3A:8 3B:4", Measure::BatteryVoltage, 8.4 * 210 / 110);
    // The same ID carries two scales. Up to 2000 the word is tenths, so 168 is 16.8 V; above that
    // it is hundredths with 2000 added, so 3682 gives (3682 - 2000) / 100 = 16.82 V.
    row("0x39 in tenths", "39:168", Measure::BatteryVoltage, 16.8);
    row("0x39 in hundredths above 2000", "39:3682", Measure::BatteryVoltage, 16.82);
    row("current in tenths", "28:93", Measure::Current, 9.3);
    row("baro altitude", "10:120 21:37", Measure::BaroAltitude, 120.37);
    // This row and the next must agree: the hundredths take the sign of the whole, whether or not
    // the sender put a sign on them, so both give -1.5 and not -0.5.
    row("baro altitude, signed hundredths", "10:-1 21:-50", Measure::BaroAltitude, -1.5);
    row("baro altitude, unsigned hundredths", "10:-1 21:50", Measure::BaroAltitude, -1.5);
    // A whole of 0 cannot hold a sign, so here the sign has to come from the part.
    row("baro altitude between -1 and 0", "10:0 21:-50", Measure::BaroAltitude, -0.5);
    row("vertical speed in cm/s", "30:-152", Measure::VerticalSpeed, -1.52);
    // The fix has to come first, as GPS altitude, speed and course are dropped without one.
    row("GPS altitude", HomeFix + "01:151 09:25", Measure::GpsAltitude, 151.25);
    // 39 and 50 hundredths make 39.5 knots, which is 73.154 km/h.
    row("ground speed from knots", HomeFix + "11:39 19:50", Measure::GroundSpeed, 39.5 * 1.852);
    row("course", HomeFix + "14:271 1C:25", Measure::Course, 271.25);
    row("temperature 1", "02:-12", Measure::Temperature1, -12);
    row("temperature 2", "05:85", Measure::Temperature2, 85);
    row("RPM: revolutions a second", "03:400", Measure::Rpm, 24000);
    // The word is unsigned on the wire: -25536 + 65536 = 40000 revolutions a second. Read as
    // signed, it would give a negative speed.
    row("RPM word above 32767", "03:-25536", Measure::Rpm, 40000.0 * 60);
    row("fuel", "04:87", Measure::Fuel, 87);
    // The words are thousandths, so -1500 is -1.5.
    row("acceleration X", "24:-1500", Measure::AccelX, -1.5);
    row("acceleration Y", "25:80", Measure::AccelY, 0.08);
    row("acceleration Z", "26:1000", Measure::AccelZ, 1.0);
}

void TestFlightState::scales()
{
    QFETCH(QString, frames);
    QFETCH(int, measure);
    QFETCH(double, expected);

    FlightState state;
    feed(state, frames + " 07:0"); // a last frame, so that no part waits
    const Quantity &q = state.quantity(Measure(measure));
    QVERIFY(q.hasValue());
    // Scaling by factors such as 210 / 110 is inexact in doubles, so the values are compared
    // within a small tolerance; a failure prints the value that was found.
    QVERIFY2(qAbs(q.value() - expected) < 1e-9, qPrintable(QString::number(q.value(), 'f', 6)));
}

void TestFlightState::pairing_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("measure");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<double>("expected");

    const auto row = [](const char *name, const QString &frames, Measure m, bool has, double v) {
        QTest::newRow(name) << frames << int(m) << has << v;
    };
    // The 02:0 that follows gives the state a chance to settle whatever waits, and still no
    // altitude may appear.
    row("a part alone is nothing", "21:37 02:0", Measure::BaroAltitude, false, 0);
    // Any frame between a whole and its part breaks the pair. The 121 is cut off by 02:5, so 99
    // finds no whole to join, and the 121 is not shown alone either, since this sender has already
    // sent a part. The value stays at 120.37.
    row("a new whole never takes an old part", "10:120 21:37 10:121 02:5 21:99 02:0", Measure::BaroAltitude,
        true, 120.37);
    // The second whole replaces the first, so 50 joins 122 and not 121.
    row("a whole whose part was lost is dropped", "10:120 21:37 10:121 10:122 21:50", Measure::BaroAltitude,
        true, 122.50);
    // Together with the next row this pins the limit: a part 100 ms after its whole still pairs,
    // one at 101 ms does not.
    row("a part too late is dropped with its whole", "10:120@0 21:37@101 02:0", Measure::BaroAltitude, false,
        0);
    row("a part in time pairs", "10:120@0 21:37@100", Measure::BaroAltitude, true, 120.37);
    // Hundredths run to 99. A bad part takes its whole down with it, so 120 does not show alone.
    row("a hundredths word of 100 is bad", "10:120 21:100", Measure::BaroAltitude, false, 0);
    row("a positive whole with a negative part is bad", "10:120 21:-5", Measure::BaroAltitude, false, 0);
    // ArduPilot sends the course as a whole alone.
    row("a sender without parts: the whole stands alone", HomeFix + "14:90 02:0", Measure::Course, true, 90);
    // A whole without a part is settled by the frame after it. 91 is released when 92 arrives,
    // while 92 still waits for a possible part, so the value is 91.
    row("... each whole in turn", HomeFix + "14:90 14:91 14:92", Measure::Course, true, 91);
    // The 9 loses its tenths to the frame in between, and the late 3B:0 must not make 9.0 of it or
    // change the 8.4 already taken.
    row("the FAS tenths go with their volts only", "3A:8 3B:4 3A:9 02:0 3B:0", Measure::BatteryVoltage, true,
        8.4 * 210 / 110);
    // 8 and ten tenths are 8 + 10 / 10 = 9.0 before the divider's ratio. Ten is the highest tenths
    // word accepted, as the next row shows.
    row("FAS tenths of 10 round up", "3A:8 3B:10", Measure::BatteryVoltage, true, 9.0 * 210 / 110);
    row("FAS tenths beyond 10 are bad", "3A:8 3B:11", Measure::BatteryVoltage, false, 0);
    row("ground speed below zero is bad", HomeFix + "11:-1 19:0", Measure::GroundSpeed, false, 0);
    row("course beyond 360 is bad", HomeFix + "14:361 1C:0", Measure::Course, false, 0);
    row("fuel beyond 100 % is bad", "04:101", Measure::Fuel, false, 0);
    row("0x39 below zero is bad", "39:-5", Measure::BatteryVoltage, false, 0);
}

void TestFlightState::pairing()
{
    QFETCH(QString, frames);
    QFETCH(int, measure);
    QFETCH(bool, hasValue);
    QFETCH(double, expected);

    FlightState state;
    feed(state, frames);
    const Quantity &q = state.quantity(Measure(measure));
    QCOMPARE(q.hasValue(), hasValue);
    // Rows without a value carry 0 in the expected column as a filler, which is not compared.
    if (hasValue)
        QVERIFY2(qAbs(q.value() - expected) < 1e-9, qPrintable(QString::number(q.value(), 'f', 6)));
}

void TestFlightState::cells_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("lowest"); // < 0: none
    QTest::addColumn<double>("sum");
    QTest::addColumn<QList<double>>("cellValues"); // < 0: none

    // Four cells in index order. The round is not closed by its last cell but by the return of
    // index 0, so the rows using it append one more frame for cell 0.
    const QList<QPair<int, double>> round{{0, 4.10}, {1, 4.05}, {2, 3.98}, {3, 4.12}};
    // The FrSky protocol's own example: bytes 18 34 are cell 1 at 4.2 V.
    QTest::newRow("bytes 18 34: cell 1, 4.2 V")
        << cellFrames({{0, 4.0}}) + "06:13336 " + cellFrames({{0, 4.1}}) << 2 << 4.1 << 8.3
        << QList<double>{4.1, 4.2};
    // The closing frame does two jobs: it fixes the count at 4 and replaces 4.10 with 4.08, so the
    // sum must use the new value.
    QTest::newRow("4S after a round") << cellFrames(round) + cellFrames({{0, 4.08}}) << 4 << 3.98
                                      << 4.08 + 4.05 + 3.98 + 4.12 << QList<double>{4.08, 4.05, 3.98, 4.12};
    // Index 0 twice in a row is a full round of one cell, and the second reading is the one kept.
    QTest::newRow("1S") << cellFrames({{0, 3.9}, {0, 3.8}}) << 1 << 3.8 << 3.8 << QList<double>{3.8};
    // Cells can be read as soon as they arrive, but lowest and sum wait for the count, as a
    // partial round would give a pack voltage that is too low.
    QTest::newRow("no count before the round closes")
        << cellFrames({{0, 4.1}, {1, 4.0}, {2, 3.9}}) << 0 << -1.0 << 0.0 << QList<double>{4.1, 4.0, 3.9, -1};
    // The list of ten checks that a stray index leaves no value behind and that cells past the
    // count can be asked for.
    QTest::newRow("an index beyond the count is ignored")
        << cellFrames(round) + cellFrames({{0, 4.1}, {9, 3.1}, {5, 3.2}}) << 4 << 3.98
        << 4.1 + 4.05 + 3.98 + 4.12 << QList<double>{4.1, 4.05, 3.98, 4.12, -1, -1, -1, -1, -1, -1};
    // After the 0 V frame, index 3 comes out of turn while the count is unknown, so it is not
    // stored, and the return to 0 closes nothing.
    QTest::newRow("0 V is ignored and breaks the round")
        << cellFrames({{0, 4.1}, {1, 4.0}, {2, 0.0}, {3, 3.9}, {0, 4.1}}) << 0 << -1.0 << 0.0
        << QList<double>{4.1, 4.0, -1, -1};
    // The jump from 1 to 3 spoils the first round. The second runs 0, 1, 2, 3 and the next 0
    // closes it at four.
    QTest::newRow("a frame lost in the first round: learned from the next")
        << cellFrames({{0, 4.1}, {1, 4.0}, {3, 3.9}, {0, 4.1}, {1, 4.0}, {2, 3.7}, {3, 3.9}, {0, 4.1}}) << 4
        << 3.7 << 4.1 + 4.0 + 3.7 + 3.9 << QList<double>{4.1, 4.0, 3.7, 3.9};
    // Turn matters while the count is being learned. With the count known to be 4, index 2
    // straight after 0 is taken and becomes the lowest cell.
    QTest::newRow("a known index out of turn still counts")
        << cellFrames(round) + cellFrames({{0, 4.1}, {2, 3.5}}) << 4 << 3.5 << 4.1 + 4.05 + 3.5 + 4.12
        << QList<double>{4.1, 4.05, 3.5, 4.12};
}

void TestFlightState::cells()
{
    QFETCH(QString, frames);
    QFETCH(int, count);
    QFETCH(double, lowest);
    QFETCH(double, sum);
    QFETCH(QList<double>, cellValues);

    FlightState state;
    feed(state, frames);
    const CellVoltages &c = state.cells();
    QCOMPARE(c.count(), count);
    // One sentinel covers both: a negative lowest means that neither lowest nor sum may have a
    // value.
    QCOMPARE(c.lowest().hasValue(), lowest >= 0);
    QCOMPARE(c.sum().hasValue(), lowest >= 0);
    if (lowest >= 0) {
        QVERIFY(qAbs(c.lowest().value() - lowest) < 1e-9);
        QVERIFY(qAbs(c.sum().value() - sum) < 1e-9);
    }
    for (int i = 0; i < cellValues.size(); ++i) {
        QCOMPARE(c.cell(i).hasValue(), cellValues[i] >= 0);
        if (cellValues[i] >= 0)
            QVERIFY2(qAbs(c.cell(i).value() - cellValues[i]) < 1e-9, qPrintable(QString::number(i)));
    }
}

void TestFlightState::position_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("position"); // empty: none
    QTest::addColumn<bool>("fix");

    // The whole is degrees and minutes run together, the part ten-thousandths of a minute: 5545
    // and 2000 are 55° 45.2', and 55 + 45.2 / 60 = 55.753333.
    QTest::newRow("lat, N, lon, E") << HomeFix << "55.753333, 37.625000" << true;
    QTest::newRow("lon, lat, E, N as the simulator sends")
        << "12:3737 1A:5000 13:5545 1B:2000 14:90 1C:0 22:E 23:N"
        << "55.753333, 37.625000" << true;
    // The letters give the sign. 49° 18.7407' S is -49.312345, and 0° 0.2740' W is -0.004567,
    // where the degrees are zero and the sign must still survive.
    QTest::newRow("south and west") << gpsUpdate(4918, 7407, 'S', 0, 2740, 'W') << "-49.312345, -0.004567"
                                    << true;
    QTest::newRow("179 degrees east of dddmm")
        << gpsUpdate(0, 6000, 'N', 17930, 0, 'E') << "0.010000, 179.500000" << true;
    // Zero in both coordinates is how a GPS reports that it has no fix, so it is not taken as a
    // place.
    QTest::newRow("zero before the first fix: none") << gpsUpdate(0, 0, 'N', 0, 0, 'E') << "" << false;
    // The replace stamps the first frame of the second update with 1000 ms; its other frames
    // follow in steps from there. The last place stays readable while gpsHasFix turns false.
    QTest::newRow("zero after a fix: kept, fix lost")
        << HomeFix + gpsUpdate(0, 0, 'N', 0, 0, 'E').replace("13:0 ", "13:0@1000 ") << "55.753333, 37.625000"
        << false;
    QTest::newRow("a hemisphere letter other than N/S")
        << gpsUpdate(5545, 2000, 'X', 3737, 5000, 'E') << "" << false;
    QTest::newRow("a hemisphere letter other than E/W")
        << gpsUpdate(5545, 2000, 'N', 3737, 5000, 'N') << "" << false;
    QTest::newRow("latitude beyond 90") << gpsUpdate(9100, 0, 'N', 3737, 5000, 'E') << "" << false;
    QTest::newRow("longitude beyond 180") << gpsUpdate(5545, 2000, 'N', 18001, 0, 'E') << "" << false;
    // 5560 would be 55° 60'. Minutes must stay below 60, although the sum would make a valid
    // latitude of 56°.
    QTest::newRow("minutes of 60 or more") << gpsUpdate(5560, 0, 'N', 3737, 5000, 'E') << "" << false;
    QTest::newRow("ten-thousandths beyond 9999")
        << gpsUpdate(5545, 10000, 'N', 3737, 5000, 'E') << "" << false;
    // Unlike an update of zeros, a malformed one says nothing about the fix, so gpsHasFix stays
    // true here.
    QTest::newRow("a bad update leaves the last fix")
        << HomeFix + gpsUpdate(9100, 0, 'N', 3800, 0, 'E').replace("13:9100 ", "13:9100@1000 ")
        << "55.753333, 37.625000" << true;
    // The next update's latitude must not complete this one's longitude.
    QTest::newRow("latitude lost: no pairing with the next update's")
        << HomeFix + "12:3800@1000 1A:0 22:E 23:N 13:5600@2000 1B:0"
        << "55.753333, 37.625000" << true;
    QTest::newRow("... which completes with its own longitude")
        << HomeFix + "12:3800@1000 1A:0 22:E 23:N 13:5600@2000 1B:0 23:N 12:3900 1A:0 22:E"
        << "56.000000, 39.000000" << true;
    // The repeated 13 discards the complete first latitude, and the second has no N or S, so the
    // longitude has nothing to pair with.
    QTest::newRow("a repeated part starts a new update")
        << "13:5545 1B:2000 23:N 13:5600 1B:0 12:3737 1A:5000 22:E"
        << "" << false;
    // The 02:0 separates 5545 from its part. A course may stand as a whole alone, but a coordinate
    // may not, or it would be off by up to a minute.
    QTest::newRow("a whole alone never makes a coordinate")
        << "13:5545 02:0 1B:2000 23:N 12:3737 1A:5000 22:E"
        << "" << false;
}

void TestFlightState::position()
{
    QFETCH(QString, frames);
    QFETCH(QString, position);
    QFETCH(bool, fix);

    FlightState state;
    feed(state, frames);
    QCOMPARE(state.positionText(), position);
    // The text and the optional must agree, so that neither claims a position the other lacks.
    QCOMPARE(state.position().has_value(), !position.isEmpty());
    QCOMPARE(state.gpsHasFix(), fix);
}

void TestFlightState::gpsValuesCountOnlyWithFix()
{
    // A GPS without a fix sends zeros: they must not show as values.
    FlightState state;
    const QString extras = QStringLiteral("01:0 09:0 11:0 19:0 14:0 1C:0 ");
    qint64 t = feed(state, extras + gpsUpdate(0, 0, 'N', 0, 0, 'E'));
    // Sent a second time because the first set came before the update that reports no fix; neither
    // order may let the zeros in.
    t = feed(state, extras, t);
    QVERIFY(!state.quantity(Measure::GpsAltitude).hasValue());
    QVERIFY(!state.quantity(Measure::GroundSpeed).hasValue());
    QVERIFY(!state.quantity(Measure::Course).hasValue());

    t = feed(state, HomeFix + "01:151 09:0 11:20 19:0 14:45 1C:0", t);
    QCOMPARE(state.quantity(Measure::GpsAltitude).value(), 151.0);
    QCOMPARE(state.quantity(Measure::Course).value(), 45.0);

    // The final 02:0 settles any whole still waiting. The zeros must leave the values of the last
    // fix as they were: 151 m, 20 knots and 45 degrees.
    t = feed(state, gpsUpdate(0, 0, 'N', 0, 0, 'E') + "01:0 09:0 11:0 19:0 14:0 1C:0 02:0", t + 1000);
    QCOMPARE(state.quantity(Measure::GpsAltitude).value(), 151.0);
    QCOMPARE(state.quantity(Measure::GroundSpeed).value(), 20 * 1.852);
    QCOMPARE(state.quantity(Measure::Course).value(), 45.0);
}

void TestFlightState::staleness_data()
{
    QTest::addColumn<QList<qint64>>("arrivals");
    QTest::addColumn<qint64>("staleAfter");

    QList<qint64> every200, every2s, gapped, burst;
    for (int i = 0; i < 20; ++i) {
        every200 << i * 200;
        every2s << i * 2000;
        // Fifteen arrivals a second apart end at 14 s and the next comes at 75 s, a hole of 61 s
        // that must not count as a period.
        gapped << (i < 15 ? i * 1000 : 60000 + i * 1000);
        burst << i * 1000;
        if (i % 2)
            burst << i * 1000; // a frame queued behind another, same stamp
    }
    // Three periods of 200 ms are 600 ms, below the floor, so the floor of 3 s applies.
    QTest::newRow("fast values: 3 s at least") << every200 << qint64(3000);
    QTest::newRow("every 2 s: three periods") << every2s << qint64(6000);
    QTest::newRow("a long gap does not stretch the period") << gapped << qint64(3000);
    // Frames with equal stamps give intervals of zero; the period must still come out as one
    // second, giving 3 * 1000 ms.
    QTest::newRow("every second, some doubled") << burst << qint64(3000);
}

void TestFlightState::staleness()
{
    QFETCH(QList<qint64>, arrivals);
    QFETCH(qint64, staleAfter);

    FlightState state;
    for (const qint64 t : arrivals)
        state.hubFrame({0x02, 20, t});
    const Quantity &q = state.quantity(Measure::Temperature1);
    const qint64 last = arrivals.back();
    QCOMPARE(q.staleAfterMs(), staleAfter);
    // The limit itself is still fresh and one millisecond more is stale.
    QVERIFY(!q.isStale(last + staleAfter));
    QVERIFY(q.isStale(last + staleAfter + 1));
    // A quantity that has had no value counts as stale from the start.
    QVERIFY(state.quantity(Measure::Temperature2).isStale(last));
}

void TestFlightState::staleRuleOfItsOwn_data()
{
    QTest::addColumn<qint64>("minMs");
    QTest::addColumn<int>("periods");
    QTest::addColumn<qint64>("everyMs");
    QTest::addColumn<qint64>("staleAfter");
    // Five periods of 100 ms are 500 ms, so the minimum of 1000 ms wins; in the next row 5 * 400 =
    // 2000 ms exceeds it.
    QTest::newRow("fast values: its minimum") << qint64(1000) << 5 << qint64(100) << qint64(1000);
    QTest::newRow("slow values: its periods") << qint64(1000) << 5 << qint64(400) << qint64(2000);
    QTest::newRow("one period, no minimum") << qint64(1) << 1 << qint64(700) << qint64(700);
}

void TestFlightState::staleRuleOfItsOwn()
{
    QFETCH(qint64, minMs);
    QFETCH(int, periods);
    QFETCH(qint64, everyMs);
    QFETCH(qint64, staleAfter);

    Quantity q(Quantity::StaleRule{minMs, periods});
    for (int i = 0; i < 20; ++i)
        q.update(i, i * everyMs);
    const qint64 last = 19 * everyMs;
    QVERIFY(!q.isStale(last + staleAfter));
    QVERIFY(q.isStale(last + staleAfter + 1));
    // A new connection forgets the values, not the rule.
    q.reset();
    QVERIFY(!q.hasValue());
    QCOMPARE(q.staleRule().minMs, minMs);
    QCOMPARE(q.staleRule().periods, periods);
}

void TestFlightState::positionOutlivesTheLink()
{
    FlightState state;
    // With no link frame received yet, the link counts as lost even at time 0.
    QVERIFY(state.linkLost(0));
    qint64 t = 0;
    for (; t <= 5000; t += 36)
        state.linkFrame({100, 70, 120, 110, t});
    // The loop leaves t one step past the last frame: it ends at 5004, and the last frame was at
    // 4968.
    const qint64 lastLink = t - 36;
    feed(state, HomeFix, 4000);
    // Silence of exactly 1500 ms is still a live link; 1501 ms is not.
    QVERIFY(!state.linkLost(lastLink + 1500));
    QVERIFY(state.linkLost(lastLink + 1501));

    const qint64 later = lastLink + 600000;
    QCOMPARE(state.positionText(), QStringLiteral("55.753333, 37.625000"));
    // The latitude arrives in the first frames but bears the time of the sixth, the E that
    // completes the update, because the position is taken as a whole.
    QCOMPARE(state.latitude().timeMs(), 4000 + 5 * StepMs);
    QVERIFY(state.latitude().isStale(later));
}

void TestFlightState::homeDistanceAndBearing_data()
{
    QTest::addColumn<double>("lat1");
    QTest::addColumn<double>("lon1");
    QTest::addColumn<double>("lat2");
    QTest::addColumn<double>("lon2");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("bearing");

    // One degree of a great circle on the mean sphere.
    const double degree = 6371008.8 * M_PI / 180;
    QTest::newRow("north along a meridian") << 0.0 << 10.0 << 1.0 << 10.0 << degree << 0.0;
    QTest::newRow("east along the equator") << 0.0 << 0.0 << 0.0 << 1.0 << degree << 90.0;
    QTest::newRow("south") << 45.0 << 7.0 << 44.0 << 7.0 << degree << 180.0;
    QTest::newRow("west across Greenwich") << 0.0 << 0.5 << 0.0 << -0.5 << degree << 270.0;
    // 100 m east at 60°N: half a degree of longitude shrinks by cos 60°.
    QTest::newRow("100 m east at 60 N")
        << 60.0 << 20.0 << 60.0 << 20.0 + 100 / (degree * 0.5) << 100.0 << 90.0;
    // The longitudes differ by 359 degrees as numbers but by one degree on the ground, and the way
    // across is east.
    QTest::newRow("across the antimeridian") << 0.0 << 179.5 << 0.0 << -179.5 << degree << 90.0;
    // Paris to London on the sphere (haversine, R = 6371.0088 km).
    QTest::newRow("Paris to London") << 48.8566 << 2.3522 << 51.5074 << -0.1278 << 343560.0 << 330.0;
}

void TestFlightState::homeDistanceAndBearing()
{
    QFETCH(double, lat1);
    QFETCH(double, lon1);
    QFETCH(double, lat2);
    QFETCH(double, lon2);
    QFETCH(double, distance);
    QFETCH(double, bearing);

    const GeoPoint a(lat1, lon1);
    const GeoPoint b(lat2, lon2);
    // The tolerance is relative: 2 cm for the 100 m row, about 69 m for Paris to London.
    QVERIFY2(qAbs(a.distanceTo(b) - distance) < distance * 2e-4,
             qPrintable(QString::number(a.distanceTo(b))));
    // The difference is taken without wrapping, so a northward bearing has to come out near 0, not
    // just under 360.
    QVERIFY2(qAbs(a.bearingTo(b) - bearing) < 0.5, qPrintable(QString::number(a.bearingTo(b))));
    QCOMPARE(b.distanceTo(a), a.distanceTo(b));
    QCOMPARE(a.distanceTo(a), 0.0);
}

void TestFlightState::homeMovesAndAltitudeAboveIt()
{
    FlightState state;
    QVERIFY(!state.home());
    state.setHomeToCurrent(); // nothing to set it to yet
    QVERIFY(!state.home());

    // Home is the first fix; altitude above it from the first GPS altitude after.
    qint64 t = feed(state, HomeFix + "01:150 09:0");
    QCOMPARE(state.home()->text(), QStringLiteral("55.753333, 37.625000"));
    QCOMPARE(state.quantity(Measure::AltitudeAboveHome).value(), 0.0);
    QCOMPARE(state.quantity(Measure::DistanceToHome).value(), 0.0);

    // 0.01 minute of latitude north, 10 m higher.
    t = feed(state, gpsUpdate(5545, 2100, 'N', 3737, 5000, 'E') + "01:160 09:0", t + 1000);
    // A hundredth of a minute is 1/6000 of a degree, about 18.53 m.
    const double north = 6371008.8 * M_PI / 180 * 0.01 / 60;
    QVERIFY(qAbs(state.quantity(Measure::DistanceToHome).value() - north) < 0.01);
    QVERIFY(qAbs(state.quantity(Measure::BearingFromHome).value()) < 0.01);
    QCOMPARE(state.quantity(Measure::AltitudeAboveHome).value(), 10.0);
    QCOMPARE(state.home()->text(), QStringLiteral("55.753333, 37.625000"));

    // Moves both the place and the reference altitude, now 160 m. The distance and the height
    // above home must follow at once, with no new frame, as the next checks show.
    state.setHomeToCurrent();
    QCOMPARE(state.home()->text(), QStringLiteral("55.753500, 37.625000"));
    QCOMPARE(state.quantity(Measure::DistanceToHome).value(), 0.0);
    QCOMPARE(state.quantity(Measure::AltitudeAboveHome).value(), 0.0);
    // Back at the first place, which now lies south of home and 10 m below it.
    feed(state, HomeFix + "01:150 09:0", t + 1000);
    QVERIFY(qAbs(state.quantity(Measure::DistanceToHome).value() - north) < 0.01);
    QVERIFY(qAbs(state.quantity(Measure::BearingFromHome).value() - 180) < 0.01);
    QCOMPARE(state.quantity(Measure::AltitudeAboveHome).value(), -10.0);
}

void TestFlightState::chargeIntegration_data()
{
    QTest::addColumn<CurrentSamples>("samples");
    QTest::addColumn<double>("mah");

    CurrentSamples constant, step, gap, negative;
    // Samples are tenths of an ampere, so 100 is 10 A; over 360 s that is a tenth of an hour, or
    // 1000 mAh.
    for (qint64 t = 0; t <= 360000; t += 200)
        constant << qMakePair(t, 100);
    // A sample's current holds until the next one. Averaging the two at the step would add about
    // 0.28 mAh, far beyond the test's tolerance.
    for (qint64 t = 0; t <= 180000; t += 200)
        step << qMakePair(t, t < 90000 ? 100 : 200);
    // Stamps run to 29.8 s and go on from 90 s. The known time is 29.8 + 30 = 59.8 s, hence the
    // 60000 - 200 in the expected charge.
    for (qint64 t = 0; t <= 60000; t += 200)
        gap << qMakePair(t < 30000 ? t : t + 60000, 100);
    // The first 18 s at -5 A must neither add nor subtract; the 18 s at 10 A that follow give 50
    // mAh.
    for (qint64 t = 0; t <= 36000; t += 1000)
        negative << qMakePair(t, t < 18000 ? -50 : 100);
    QTest::newRow("10 A for 6 minutes") << constant << 1000.0;
    QTest::newRow("10 A then 20 A for 90 s each") << step << 250.0 + 500.0;
    // The minute without samples is unknown: it adds nothing.
    QTest::newRow("10 A with a minute lost") << gap << 10 * (60000.0 - 200) / 3600;
    QTest::newRow("a negative current adds nothing") << negative << 10 * 18000.0 / 3600;
}

void TestFlightState::chargeIntegration()
{
    QFETCH(CurrentSamples, samples);
    QFETCH(double, mah);

    FlightState state;
    for (const auto &[t, tenths] : samples)
        state.hubFrame({0x28, qint16(tenths), t});
    QVERIFY2(qAbs(state.consumedMah() - mah) < 1e-6,
             qPrintable(QString::number(state.consumedMah(), 'f', 4)));
}

void TestFlightState::gpsDateTime_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("epochMs"); // -1: none

    // 14 June 2024 11:58:40 UTC
    const qint64 epoch = 1718366320000;
    // The shift binds before the OR: the day is the low byte and the month the high one, 14 + 6 *
    // 256 = 1550. Hour and minute share a word in the same way.
    const int dayMonth = 14 | 6 << 8;
    const int hourMinute = 11 | 58 << 8;
    QTest::newRow("date and time") << QStringLiteral("15:%1 16:24 17:%2 18:40").arg(dayMonth).arg(hourMinute)
                                   << "14.06.2024 11:58:40 UTC" << epoch;
    QTest::newRow("time alone (Betaflight)")
        << QStringLiteral("17:%1 18:40").arg(58 << 8) << "00:58:40 UTC" << qint64(-1);
    // The date frames come at 0 and 10 ms and the time only from 2100 ms. By then the date might
    // be of another day, so the time is shown without it and gives no epoch.
    QTest::newRow("a date too old for the time")
        << QStringLiteral("15:%1 16:24 17:%2@2100 18:40").arg(dayMonth).arg(hourMinute) << "11:58:40 UTC"
        << qint64(-1);
    QTest::newRow("month 13 leaves the date out")
        << QStringLiteral("15:%1 16:24 17:%2 18:40").arg(14 | 13 << 8).arg(hourMinute) << "11:58:40 UTC"
        << qint64(-1);
    // A valid date does not stand without a time, so the whole text is empty.
    QTest::newRow("hour 24 is no time")
        << QStringLiteral("15:%1 16:24 17:%2 18:40").arg(dayMonth).arg(24 | 58 << 8) << "" << qint64(-1);
    // The frame in between parts the seconds from their hour and minute, and neither half is used
    // alone.
    QTest::newRow("seconds alone are no time")
        << QStringLiteral("17:%1 02:0 18:40").arg(hourMinute) << "" << qint64(-1);
}

void TestFlightState::gpsDateTime()
{
    QFETCH(QString, frames);
    QFETCH(QString, text);
    QFETCH(qint64, epochMs);

    FlightState state;
    feed(state, frames);
    QCOMPARE(state.gpsDateTime().text(), text);
    QCOMPARE(state.gpsDateTime().msecsSinceEpoch().value_or(-1), epochMs);
}

void TestFlightState::link()
{
    FlightState state;
    QVERIFY(!state.a1Volts());
    // 28 frames a second for 3 s, the signal fading then back.
    qint64 t = 0;
    // The uplink falls from 120 to 78 at i = 42 and climbs again, so its minimum must outlive the
    // recovery. The downlink falls by one every two frames, to 110 - 83 / 2 = 69.
    for (int i = 0; i < 84; ++i, t += 36)
        state.linkFrame({255, 51, 120 - (i < 42 ? i : 84 - i), 110 - i / 2, t});
    const qint64 last = t - 36;

    QCOMPARE(state.quantity(Measure::A1).value(), 255.0);
    // The raw byte is scaled so that 255 is 3.3 V, times a ratio that is 1 until set.
    QCOMPARE(*state.a1Volts(), 3.3);
    state.setA2Ratio(4.0);
    // A ratio set after the frame applies to the value already held: 51 is 0.66 V, times 4 is 2.64
    // V.
    QCOMPARE(*state.a2Volts(), 51 * 3.3 / 255 * 4);
    QCOMPARE(state.quantity(Measure::UplinkRssi).min(), 78.0);
    QCOMPARE(state.quantity(Measure::DownlinkRssi).min(), 69.0);
    // The window is the last second, and a frame exactly 1000 ms old is outside it. At 36 ms apart
    // it holds 28 frames, half a second later 14, and after a full second none.
    QCOMPARE(state.linkFramesPerSecond(last), 28);
    QCOMPARE(state.linkFramesPerSecond(last + 500), 14);
    QCOMPARE(state.linkFramesPerSecond(last + 1000), 0);
}

void TestFlightState::summary()
{
    FlightState state;
    // Charge is a running sum and starts at zero, so it prints 0 where the other lines say that
    // there is no data.
    QCOMPARE(state.summaryText(),
             QStringLiteral("Время полёта: нет данных\n"
                            "Наибольшая высота: нет данных\n"
                            "Наибольшее удаление: нет данных\n"
                            "Наибольшая скорость: нет данных\n"
                            "Наименьший сигнал: на модели нет данных, на пульте нет данных\n"
                            "Наименьшее напряжение банки: нет данных\n"
                            "Израсходовано: 0 мА·ч\n"));

    // On the ground at 0-10 s, flying 10-70 s (fast, then only high), landed after.
    qint64 t = feed(state, "10:0 21:0 " + HomeFix + "11:0 19:0");
    const QList<QPair<int, double>> round{{0, 4.1}, {1, 3.61}, {2, 4.0}, {3, 4.0}};
    for (int s = 1; s <= 90; ++s) {
        // Speed stops at 40 s while the height holds until 70 s, so the flight time is right only
        // if either one is enough to count as flying.
        const int knots = s >= 10 && s < 40 ? 30 : 0;
        const int height = s >= 10 && s <= 70 ? 50 + s : 2;
        // Each second adds 0.01 minute of latitude; the farthest point is at 39 s, and from 40 s
        // the model is back over home.
        const int lat = s >= 10 && s < 40 ? 2000 + 100 * s : 2000;
        t = feed(state,
                 QStringLiteral("10:%1 21:0 28:100 ").arg(height) +
                     gpsUpdate(5545, lat, 'N', 3737, 5000, 'E') + QStringLiteral("11:%1 19:0 ").arg(knots) +
                     cellFrames(round),
                 s * 1000);
        // A single weak uplink frame at 30 s must show up as the lowest signal.
        state.linkFrame({100, 50, 100 - (s == 30 ? 60 : 0), 90, t});
    }
    const FlightSummary s = state.summary();
    // The flight runs from the first flying second to the last, 10 to 70, and not to the first one
    // on the ground.
    QCOMPARE(*s.flightTimeMs, 70 * 1000 - 10 * 1000);
    QCOMPARE(*s.maxAltitudeM, 120.0);
    QCOMPARE(*s.maxSpeedKmh, 30 * 1.852);
    QCOMPARE(*s.lowestUplinkRssi, 40);
    QCOMPARE(*s.lowestDownlinkRssi, 90);
    QCOMPARE(*s.lowestCellV, 3.61);
    // The current comes once a second from second 1 to second 90, so 89 intervals count: about
    // 247.2 mAh.
    QVERIFY(qAbs(s.chargeMah - 10 * 89000.0 / 3600) < 0.1);
    // 0.39 minutes of latitude north at most.
    QVERIFY(qAbs(*s.maxDistanceM - 6371008.8 * M_PI / 180 * 0.39 / 60) < 0.01);

    QCOMPARE(state.summaryText(), QStringLiteral("Время полёта: 0:01:00\n"
                                                 "Наибольшая высота: 120.0 м\n"
                                                 "Наибольшее удаление: %1 м\n"
                                                 "Наибольшая скорость: 55.6 км/ч\n"
                                                 "Наименьший сигнал: на модели 40, на пульте 90\n"
                                                 "Наименьшее напряжение банки: 3.61 В\n"
                                                 "Израсходовано: 247 мА·ч\n")
                                      .arg(QString::number(*s.maxDistanceM, 'f', 0)));
}

void TestFlightState::resetForgetsTheConnectionButNotTheSettings()
{
    FlightState state;
    state.setA1Ratio(2.0);
    state.setRpmMultiplier(30);
    // Fills as many kinds of state as it can: fix and home, altitude, current, RPM and a closed
    // round of one cell. The current in the next feed is needed too, as charge takes two samples.
    qint64 t = feed(state, HomeFix + "10:50 21:0 28:100 03:100 " + cellFrames({{0, 4.0}, {0, 4.0}}));
    t = feed(state, "10:80 21:0 28:100", t + 1000);
    state.linkFrame({100, 50, 90, 80, t});
    QVERIFY(state.consumedMah() > 0);

    state.reset();
    // Count bounds the walk, so a measure added before it is checked here as well.
    for (int m = 0; m < int(Measure::Count); ++m)
        QVERIFY2(!state.quantity(Measure(m)).hasValue(), qPrintable(QString::number(m)));
    QVERIFY(!state.position() && !state.home() && !state.gpsHasFix());
    QCOMPARE(state.cells().count(), 0);
    QCOMPARE(state.consumedMah(), 0.0);
    QVERIFY(!state.summary().flightTimeMs);
    // t is the stamp of the last link frame, so the link would still be alive here had the reset
    // kept that frame.
    QVERIFY(state.linkLost(t));

    // The new connection's first altitude is its origin; the settings held.
    t = feed(state, "10:20 21:0 03:100 02:0", t + 1000);
    state.linkFrame({100, 50, 90, 80, t});
    // Measured from the old origin of 50 m, this would be -30.
    QCOMPARE(state.quantity(Measure::RelativeAltitude).value(), 0.0);
    // 100 times the multiplier of 30 set before the reset, not the 60 that applies by default.
    QCOMPARE(state.quantity(Measure::Rpm).value(), 3000.0);
    QCOMPARE(*state.a1Volts(), 100 * 3.3 / 255 * 2);
}

QTEST_GUILESS_MAIN(TestFlightState)
#include "tst_FlightState.moc"
