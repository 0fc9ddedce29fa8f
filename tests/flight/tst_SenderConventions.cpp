// What each sender means by its hub frames: a table of encoded frames, one
// convention a row, each citing where the sender's encoder says so. Tags:
//   BF   betaflight/betaflight src/main/telemetry/frsky_hub.c @301d01abc40c2b4cde45a07d86a9c102948ad1f2
//   iN   iNavFlight/inav src/main/telemetry/frsky_d.c @064a8eec7c8aff9276054fdf9367f374ec695a78
//   iNfm iNavFlight/inav src/main/telemetry/frsky.c @075b3fbfc4a7999b7c8c6ebd20cb7c1a35baec5b
//   AP   ArduPilot/ardupilot libraries/AP_Frsky_Telem/AP_Frsky_D.cpp @82c18c1ca890d9d2cdeb239972b96fb9d1337c03
//   ETX  EdgeTX/edgetx radio/src/telemetry/frsky_d.cpp @73652d0a99e51e37a0a8dc9159a3ec1ea4219ae9

#include "SenderFrames.h"

#include "flight/FlightModeNames.h"
#include "flight/FlightState.h"

#include <QTest>

#include <cmath>
#include <limits>

using Measure = FlightState::Measure;
using senderframes::cellWord;
using senderframes::feed;
using senderframes::HomeFix;

namespace {

// Drives FlightState with short hub frame strings and compares one resulting quantity, flight mode
// text or position state with what the chosen sender should mean by them. The data slots build
// rows of sender, frames and expectation, and the slots of the same name each run a row against a
// fresh FlightState. A sender is set before frames are fed, because a changed choice drops what
// was already decoded. Frames go in from left to right, and many rows depend on that order, since
// an earlier word can settle how a later one is read.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

} // namespace

// QtTest pairs a slot with its _data slot by name and runs it once per row, so the two must be
// renamed together. aNewChoiceStartsAgain has no data slot and runs once.
class TestSenderConventions : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void flightModeText_data();
    void flightModeText();
    void placeholderPositionIsNeverAFix_data();
    void placeholderPositionIsNeverAFix();
    void aNewChoiceStartsAgain();
};

void TestSenderConventions::frames_data()
{
    // Column names and types must match the QFETCH calls in frames(), and their order must match
    // the streaming order in row below, because QtTest checks both at run time and not when
    // compiling.
    QTest::addColumn<Sender>("sender");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<Measure>("measure");
    QTest::addColumn<double>("expected"); // None: no value

    const auto row = [](const char *name, Sender s, const QString &frames, Measure m, double v) {
        QTest::newRow(name) << s << frames << m << v;
    };
    // %1 stands twice, so the word for cell 0 is sent again after cell 3. That return to index 0
    // is what shows a count of four. The words themselves say 4.232 V, while the expected cell is
    // the 14.8 V pack from 39:148 divided by 4, which is 3.7.
    const QString bfCells = QStringLiteral("06:%1 06:%2 06:%3 06:%4 06:%1")
                                .arg(cellWord(0, 4.232))
                                .arg(cellWord(1, 4.232))
                                .arg(cellWord(2, 4.232))
                                .arg(cellWord(3, 4.232));

    // iNav
    row("iN fm: Temp1 failsafe+armed digits, unsigned", Sender::INav, "02:-25531", Measure::FlightMode, 40005);
    // The modes occupy the word that others use for a temperature, so the same frame must leave
    // Temperature1 empty or it would show 11 degrees.
    row("iN fm: Temp1 is no temperature", Sender::INav, "02:11", Measure::Temperature1, None);
    row("iN fm: ones digit +4 armed", Sender::INav, "02:15", Measure::Armed, 1);
    row("iN fm: ones digit 2 blocked, not armed", Sender::INav, "02:12", Measure::Armed, 0);
    // The word is read digit by digit: 3912 is 1000 for a fix, 2000 for home set, grade 9 in the
    // hundreds and 12 satellites in the last two digits.
    row("iN fm: Temp2 satellites", Sender::INav, "05:3912", Measure::Satellites, 12);
    row("iN fm: Temp2 HDOP grade 9 = 1.00 or better", Sender::INav, "05:3912", Measure::Dop, 1.0);
    // The expected value is the upper end of the grade's range: grade 9 gives 1.0 and grade 7, two
    // steps lower, gives 2.0.
    row("iN fm: Temp2 HDOP grade 7 = 1.51..2.00", Sender::INav, "05:1708", Measure::Dop, 2.0);
    row("iN fm: Temp2 +1000 fix", Sender::INav, "05:1912", Measure::GpsFixType, 3);
    row("iN fm: Temp2 no fix", Sender::INav, "05:4", Measure::GpsFixType, 1);
    row("iN fm: Temp2 +2000 home set", Sender::INav, "05:3912", Measure::HomeSet, 1);
    row("iN fm: Temp2 home not set", Sender::INav, "05:1912", Measure::HomeSet, 0);
    row("iN fm: Temp2 is no temperature", Sender::INav, "05:1912", Measure::Temperature2, None);
    row("iN: 0x06 one average cell at index 0", Sender::INav, QStringLiteral("06:%1").arg(cellWord(0, 3.9)),
        Measure::LowestCell, 3.9);
    row("iN: 0x06 gives no sum of cells", Sender::INav, QStringLiteral("06:%1").arg(cellWord(0, 3.9)),
        Measure::CellSum, None);
    row("iN: RPM is throttle or capacity / 5", Sender::INav, "03:20", Measure::Rpm, None);
    // The arming state has to come before the RPM word, because it decides what that word is.
    // 02:15 ends in 5, which includes the +4 for armed, so 12 becomes 12 * 5 = 60 percent.
    row("iN: RPM armed is the throttle percent / 5", Sender::INav, "02:15 03:12", Measure::Throttle, 60);
    row("iN: RPM disarmed is the capacity / 5", Sender::INav, "02:11 03:440", Measure::Throttle, None);
    row("iN: RPM with no arming state yet is nothing", Sender::INav, "03:12", Measure::Throttle, None);
    row("iN: 0x07 home distance, metres", Sender::INav, "07:1234", Measure::ControllerHomeDistance, 1234);
    // The frame text holds signed 16-bit words, so a distance above 32767 is written as a negative
    // number: 65536 - 25536 = 40000.
    row("iN: 0x07 unsigned", Sender::INav, "07:-25536", Measure::ControllerHomeDistance, 40000);
    row("iN: Fuel above 100 is mAh drawn", Sender::INav, "04:850", Measure::FuelDrawn, 850);
    // A rise from 75 to 76 leaves iNav's fuel a percentage. The Betaflight rows below expect the
    // opposite for 40 then 41, so the two rules can't be merged.
    row("iN: Fuel up to 100 is a percentage", Sender::INav, "04:75 04:76", Measure::Fuel, 76);
    // 1280 is 5 << 8, so 5 minutes and 7 seconds make 307 s.
    row("iN: 0x17 minutes << 8, 0x18 seconds of uptime", Sender::INav, "17:1280 18:7", Measure::Uptime, 307);
    // The standard rule scales by 210/110: 8.8 * 21 / 11 = 16.8 V. The Betaflight row reaches the
    // same voltage from 8.4 by doubling it, where this rule would give about 16.04.
    row("iN: 0x3A/0x3B the standard FAS rule", Sender::INav, "3A:8 3B:8", Measure::BatteryVoltage, 16.8);
    row("iN: 0x11 whole knots, 0x19 noise", Sender::INav, HomeFix + " 11:19 19:40", Measure::GroundSpeed,
        19 * 1.852);

    // Betaflight
    row("BF: 0x06 wrapped, cell = pack / count", Sender::Betaflight, "39:148 " + bfCells, Measure::LowestCell,
        3.7);
    row("BF: 0x06 gives no sum of cells", Sender::Betaflight, "39:148 " + bfCells, Measure::CellSum, None);
    row("BF: Temp2 satellites", Sender::Betaflight, "05:8", Measure::Satellites, 8);
    // 350 is above 300 and is divided by 100. The next row checks that this word does not replace
    // the 8 satellites received before it.
    row("BF: Temp2 above 300 is PDOP x 100", Sender::Betaflight, "05:8 05:350", Measure::Dop, 3.5);
    row("BF: PDOP leaves the satellites", Sender::Betaflight, "05:8 05:350", Measure::Satellites, 8);
    row("BF: Temp2 is no temperature", Sender::Betaflight, "05:8", Measure::Temperature2, None);
    row("BF: Temp1 is the ESC temperature", Sender::Betaflight, "02:45", Measure::Temperature1, 45);
    row("BF: RPM is ESC rpm / 10", Sender::Betaflight, "03:1200", Measure::Rpm, 12000);
    row("BF: Fuel in percent", Sender::Betaflight, "04:75", Measure::Fuel, 75);
    row("BF: Fuel above 100 is mAh drawn", Sender::Betaflight, "04:850", Measure::Fuel, None);
    // Without a capacity the fuel is the mAh drawn (sendFuelLevel): above 100,
    // or rising, which the percentage left (sensors/battery.c @301d01ab) never does.
    row("BF: Fuel above 100 read as mAh drawn", Sender::Betaflight, "04:850", Measure::FuelDrawn, 850);
    // A single 40 could be either meaning, and the step up to 41 settles it. The percentage must
    // then be withdrawn as well, which the next row checks.
    row("BF: Fuel that rises is mAh drawn", Sender::Betaflight, "04:40 04:41", Measure::FuelDrawn, 41);
    row("BF: Fuel that rose was never a percentage", Sender::Betaflight, "04:40 04:41", Measure::Fuel, None);
    row("BF: Fuel that falls stays a percentage", Sender::Betaflight, "04:80 04:79", Measure::Fuel, 79);
    // The decision outlasts the word that caused it: 60 alone would pass for a percentage, and it
    // is also a fall, yet after 850 it stays mAh.
    row("BF: mAh drawn stays mAh below 100", Sender::Betaflight, "04:850 04:60", Measure::FuelDrawn, 60);
    // Builds without ESC telemetry (sendThrottleOrBatterySizeAsRpm): armed,
    // rcCommand[THROTTLE] (1000-2000, fc/rc.c @301d01ab) / 5; disarmed, the capacity / 5.
    const QString bfRest = QStringLiteral("28:5 03:440 28:5 03:440");
    // The same RPM word twice with a small current marks it as the capacity, so neither an rpm nor
    // a throttle may appear yet.
    row("BF: the capacity word again at rest is no rpm", Sender::Betaflight, bfRest, Measure::Rpm, None);
    row("BF: no throttle while disarmed", Sender::Betaflight, bfRest, Measure::Throttle, None);
    // 300 * 5 = 1500, which lies halfway between 1000 and 2000, hence 50 percent. Read as ESC rpm,
    // the same word would give 3000.
    row("BF: then armed, throttle 1500 is 50 %", Sender::Betaflight, bfRest + " 03:300", Measure::Throttle, 50);
    row("BF: throttle low with motor stop is 0 %", Sender::Betaflight, bfRest + " 03:0", Measure::Throttle, 0);
    row("BF: its rpm stays void once it is the throttle", Sender::Betaflight, bfRest + " 03:300", Measure::Rpm,
        None);
    row("BF: a word repeated while current flows is rpm", Sender::Betaflight, "28:80 03:440 28:80 03:440",
        Measure::Rpm, 4400);
    // A zero repeated at rest is what stopped motors report, so it must not count as a capacity.
    // The later 300 is therefore 300 * 10 = 3000 rpm and not a throttle of 50 percent.
    row("BF: a first word of 0 at rest is ESC rpm", Sender::Betaflight, "28:5 03:0 28:5 03:0 03:300",
        Measure::Rpm, 3000);
    // The altitude goes from 0 to 20 m, which makes the following RPM words count as sent in
    // flight. The trailing space is needed because rows append frames directly.
    const QString bfFlying = QStringLiteral("10:0 21:0 10:20 21:0 ");
    // 350 * 5 = 1750 lies within 1000 to 2000 and means 75 percent. Ten such words are needed; the
    // next row stops at nine and still expects 3500 rpm.
    row("BF: flying words all in the throttle band are throttle", Sender::Betaflight,
        bfFlying + senderframes::repeated(QStringLiteral("03:350"), 10), Measure::Throttle, 75);
    row("BF: nine flying words in the band are not yet", Sender::Betaflight,
        bfFlying + senderframes::repeated(QStringLiteral("03:350"), 9), Measure::Rpm, 3500);
    // 1500 * 5 = 7500 can't be a throttle, so the ten words in the band that follow no longer
    // change the reading.
    row("BF: a flying word above the band is ESC rpm for good", Sender::Betaflight,
        bfFlying + "03:1500 " + senderframes::repeated(QStringLiteral("03:350"), 10), Measure::Rpm, 3500);
    row("BF: 0x3A/0x3B scaled by 5, not 110/210", Sender::Betaflight, "3A:8 3B:4", Measure::BatteryVoltage,
        16.8);
    row("BF: 0x17/0x18 uptime", Sender::Betaflight, "17:1280 18:7", Measure::Uptime, 307);
    // 15104 is 59 << 8, so the first pair is 59:50. Minutes then drop to 0, which is taken as a
    // new hour: 3600 + 5 = 3605 s rather than 5 s.
    row("BF: uptime past the hour", Sender::Betaflight, "17:15104 18:50 17:0 18:5", Measure::Uptime, 3605);
    row("BF: 0x11 whole knots, 0x19 noise", Sender::Betaflight, HomeFix + " 11:19 19:40",
        Measure::GroundSpeed, 19 * 1.852);
    // Both parts carry the sign, so they add up to -1 - 0.50 = -1.5. Taking the fraction as
    // positive would give -0.5.
    row("BF: 0x21 signed centimetres", Sender::Betaflight, "10:-1 21:-50", Measure::BaroAltitude, -1.5);
    row("BF: 0x21 hundredths from the start", Sender::Betaflight, "10:12 21:5", Measure::BaroAltitude, 12.05);

    // ArduPilot
    row("AP: Temp1 mode number", Sender::ArduPilot, "02:6", Measure::FlightMode, 6);
    row("AP: Temp1 is no temperature", Sender::ArduPilot, "02:6", Measure::Temperature1, None);
    row("AP: Temp2 sats x 10 + fix, satellites", Sender::ArduPilot, "05:123", Measure::Satellites, 12);
    row("AP: Temp2 sats x 10 + fix, fix type", Sender::ArduPilot, "05:123", Measure::GpsFixType, 3);
    // The result is in km/h, so 10 m/s is multiplied by 3.6. Treating the word as knots would give
    // 18.52.
    row("AP: 0x11/0x19 metres per second", Sender::ArduPilot, HomeFix + " 11:10 19:0", Measure::GroundSpeed,
        36);
    row("AP: 0x11/0x19 centimetres per second", Sender::ArduPilot, HomeFix + " 11:10 19:50",
        Measure::GroundSpeed, 37.8);
    row("AP: 0x21 hundredths from the start", Sender::ArduPilot, "10:12 21:5", Measure::BaroAltitude, 12.05);

    // FrSky's own sensors, chosen: as EdgeTX reads them
    row("ETX: 0x21 tenths until one above 9", Sender::FrSkySensors, "10:12 21:5", Measure::BaroAltitude, 12.5);
    // The single 50 can't be tenths, so the later 5 is read as 0.05 and the altitude is 12.05
    // where the row above has 12.5.
    row("ETX: hundredths for good after one above 9", Sender::FrSkySensors, "10:12 21:50 10:12 21:5",
        Measure::BaroAltitude, 12.05);
    // Unchosen, no sign of a controller: hundredths, as before, until a long run shows tenths.
    row("auto: hundredths at first", Sender::Auto, "10:12 21:5", Measure::BaroAltitude, 12.05);
    // The repeat count comes from the constant, one short of it here and equal to it in the next
    // row, so the pair holds both sides of the switch.
    row("auto: 49 parts at 9 or below are still hundredths", Sender::Auto,
        senderframes::repeated(QStringLiteral("10:12 21:5"), SenderConventions::TenthsAfterParts - 1),
        Measure::BaroAltitude, 12.05);
    row("auto: a run of 50 at 9 or below is tenths", Sender::Auto,
        senderframes::repeated(QStringLiteral("10:12 21:5"), SenderConventions::TenthsAfterParts),
        Measure::BaroAltitude, 12.5);
    row("auto: one above 9 first keeps hundredths", Sender::Auto,
        "10:12 21:50 " + senderframes::repeated(QStringLiteral("10:12 21:5"), SenderConventions::TenthsAfterParts),
        Measure::BaroAltitude, 12.05);
    row("ETX: Temp1 a signed temperature", Sender::FrSkySensors, "02:-25531", Measure::Temperature1, -25531);
    row("ETX: 0x11/0x19 knots and hundredths", Sender::FrSkySensors, HomeFix + " 11:19 19:50",
        Measure::GroundSpeed, 19.5 * 1.852);
}

void TestSenderConventions::frames()
{
    QFETCH(Sender, sender);
    QFETCH(QString, frames);
    QFETCH(Measure, measure);
    QFETCH(double, expected);

    FlightState state;
    state.setSender(sender);
    feed(state, frames);
    const Quantity &q = state.quantity(measure);
    // NaN equals nothing, itself included, so an expected absence has to be found with isnan and
    // must return before the numeric comparison, which it could never pass.
    if (std::isnan(expected)) {
        QVERIFY2(!q.hasValue(), qPrintable(QString::number(q.value())));
        return;
    }
    // Some rows expect 0, such as not armed or throttle low, so the presence of a value is checked
    // apart from its number.
    QVERIFY(q.hasValue());
    // The expected numbers come from scaling such as 19 * 1.852, so a small tolerance absorbs
    // floating-point rounding.
    QVERIFY2(std::abs(q.value() - expected) < 1e-9, qPrintable(QString::number(q.value(), 'f', 6)));
}

void TestSenderConventions::flightModeText_data()
{
    QTest::addColumn<Sender>("sender");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("text");

    // iNfm: a name a digit's flag; the arming state only when disarmed.
    QTest::newRow("iNav failsafe, armed") << Sender::INav << "02:-25531" << QStringLiteral("Аварийный режим");
    QTest::newRow("iNav angle, arming blocked") << Sender::INav << "02:12" << QStringLiteral("Угол, взведение запрещено");
    // 1215 splits into 5 for armed, 1 for angle, 2 for altitude hold and 1 for return home. The
    // names are joined from the tens digit upwards, and the armed state adds no text.
    QTest::newRow("iNav RTH with althold and angle, armed")
        << Sender::INav << "02:1215" << QStringLiteral("Угол, Удержание высоты, Возврат домой");
    QTest::newRow("iNav course hold over WP") << Sender::INav << "02:8005" << QStringLiteral("Удержание направления");
    // ArduCopter/mode.h @00639057, ArduPlane/mode.h @00bc4884: 9 is Copter only, 10 Plane only.
    QTest::newRow("ArduPilot, vehicle unknown") << Sender::ArduPilot << "02:6" << QStringLiteral("режим 6");
    // The first word proves the vehicle type and the second is the one named, so the proof must
    // last beyond its own frame. The next row sends the same 6 after a 10 and gets the Plane name.
    QTest::newRow("ArduCopter proved by LAND") << Sender::ArduPilot << "02:9 02:6" << QStringLiteral("Возврат домой");
    QTest::newRow("ArduPlane proved by AUTO") << Sender::ArduPilot << "02:10 02:6"
                                              << QStringLiteral("Полуавтомат B (с высотой)");
    // A null QString compares equal to an empty one, so the row passes for either.
    QTest::newRow("FrSky sensors have none") << Sender::FrSkySensors << "02:6" << QString();
}

void TestSenderConventions::flightModeText()
{
    QFETCH(Sender, sender);
    QFETCH(QString, frames);
    QFETCH(QString, text);

    FlightState state;
    state.setSender(sender);
    feed(state, frames);
    QCOMPARE(state.sender().flightModeText(), text);
}

void TestSenderConventions::placeholderPositionIsNeverAFix_data()
{
    QTest::addColumn<Sender>("sender");
    // ArduPilot has no row here, so this test says nothing about how its positions are treated.
    for (const Sender s : {Sender::Auto, Sender::FrSkySensors, Sender::Betaflight, Sender::INav})
        QTest::newRow(SenderNames::key(s)) << s;
}

// BF (no GPS, magnetometer) and iN (no GPS) send exactly 1° N 1° E so a radio shows heading.
void TestSenderConventions::placeholderPositionIsNeverAFix()
{
    QFETCH(Sender, sender);

    FlightState state;
    state.setSender(sender);
    // 100 is degrees and minutes run together, so 1° 00'. Altitude and speed frames follow the
    // position to show that a complete set still yields no fix, no home and no GPS altitude.
    const qint64 t = feed(state, "13:100 1B:0 23:N 12:100 1A:0 22:E 01:20 09:0 11:10 19:0");
    QVERIFY(!state.gpsHasFix());
    QVERIFY(!state.home());
    QVERIFY(!state.latitude().hasValue());
    QVERIFY(!state.quantity(Measure::GpsAltitude).hasValue());

    // A real fix after it is home; the placeholder again is no fix.
    feed(state, HomeFix + " 13:100 1B:0 23:N 12:100 1A:0 22:E", t + 1000);
    // Home comes from the real fix and stays when the placeholder takes the fix away again. The
    // latitude check, 55° 45.2' or about 55.7533, shows that the placeholder did not move it.
    QVERIFY(state.home());
    QVERIFY(std::abs(state.home()->latitude() - (55 + 45.2 / 60)) < 1e-9);
    QVERIFY(!state.gpsHasFix());
}

void TestSenderConventions::aNewChoiceStartsAgain()
{
    FlightState state;
    state.setSender(Sender::INav);
    feed(state, "02:15 05:3912");
    QVERIFY(state.quantity(Measure::FlightMode).hasValue());
    state.setSender(Sender::ArduPilot);
    // No ArduPilot frame has been fed yet, so the values must go on the change of sender itself.
    // Otherwise digits decoded by iNav's rules would be shown as an ArduPilot mode.
    QVERIFY(!state.quantity(Measure::FlightMode).hasValue());
    QVERIFY(!state.quantity(Measure::Satellites).hasValue());
    state.reset();
    // reset() starts the flight state over but keeps the user's choice of sender, so the next
    // frames are still read by ArduPilot's rules.
    QCOMPARE(state.sender().choice(), Sender::ArduPilot);
    QCOMPARE(state.sender().sender(), Sender::ArduPilot);
}

// The generated main sets up a core application without a GUI. The moc include after it is needed
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestSenderConventions)
#include "tst_SenderConventions.moc"
