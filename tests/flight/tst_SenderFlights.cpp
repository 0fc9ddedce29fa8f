// Each sender end to end: a small stream of link packets built as the
// receiver wraps the controller's hub bytes, through the core to the flight
// state, with the sender left on auto.

#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "flight/FlightState.h"

#include <QTest>

#include <cmath>
#include <vector>

using Measure = FlightState::Measure;

namespace {

struct HubFrame
{
    int id;
    int value;
};

// The hub's stuffing of 0x5E and 0x5D in values; the tail 0x5E Betaflight and iNav end a cycle with.
QByteArray hubBytes(const std::vector<HubFrame> &frames, bool tail)
{
    QByteArray out;
    for (const HubFrame &f : frames) {
        out.append(char(0x5E)).append(char(f.id));
        for (const int b : {f.value & 0xFF, (f.value >> 8) & 0xFF}) {
            if (b == 0x5E || b == 0x5D)
                out.append(char(0x5D)).append(char(b ^ 0x60));
            else
                out.append(char(b));
        }
    }
    if (tail)
        out.append(char(0x5E));
    return out;
}

// User packets of at most six hub bytes, the link's 0x7E/0x7D escaped.
QByteArray linkPackets(const QByteArray &hub)
{
    QByteArray out;
    for (qsizetype at = 0; at < hub.size(); at += 6) {
        const QByteArray part = hub.mid(at, 6);
        QByteArray packet;
        packet.append(char(0xFD)).append(char(part.size())).append(char(0));
        packet.append(part).append(QByteArray(6 - part.size(), 0));
        out.append(char(0x7E));
        for (const char c : packet) {
            if (c == char(0x7E) || c == char(0x7D))
                out.append(char(0x7D)).append(char(c ^ 0x20));
            else
                out.append(c);
        }
        out.append(char(0x7E));
    }
    return out;
}

struct Run
{
    SilentView view;
    qint64 clockMs = 0;
    TelemetryCore core{view, [this] { return clockMs; }};
    FlightState flight;

    Run() { core.addSubscriber(&flight); }
    void cycles(const std::vector<HubFrame> &frames, int count, qint64 periodMs, bool tail)
    {
        const QByteArray bytes = linkPackets(hubBytes(frames, tail));
        for (int i = 0; i < count; ++i) {
            clockMs += periodMs;
            core.decodeChunk(bytes, clockMs);
        }
    }
};

bool near(const Quantity &q, double v)
{
    return q.hasValue() && std::abs(q.value() - v) < 1e-6;
}

} // namespace

class TestSenderFlights : public QObject
{
    Q_OBJECT

private slots:
    void betaflight();
    void iNav();
    void arduPilot();
    void frSkySensors();
};

// frsky_hub.c @301d01ab: accel in whole g each 125 ms, the 1 s group, a tail 0x5E.
void TestSenderFlights::betaflight()
{
    Run run;
    const int wrapped = ((0 << 4) | (2116 >> 8)) | ((2116 & 0xFF) << 8); // 3.70 V at ten times the scale
    run.cycles({{0x24, 0}, {0x25, 0}, {0x26, 1000}, {0x30, 0}}, 12, 125, true);
    for (int cell = 0; cell < 5; ++cell)
        run.cycles({{0x24, 0}, {0x25, 0}, {0x26, 1000}, {0x02, 41}, {0x03, 1500}, {0x06, wrapped | ((cell % 4) << 4)},
                    {0x3A, 7}, {0x3B, 4}, {0x05, cell % 2 ? 450 : 9}, {0x17, 2 << 8}, {0x18, 3 + cell}},
                   1, 1000, true);
    QCOMPARE(run.flight.sender().sender(), Sender::Betaflight);
    QCOMPARE(run.flight.sender().evidenceText(), QStringLiteral("Betaflight: ускорения кратны 1 g"));
    QVERIFY(near(run.flight.quantity(Measure::BatteryVoltage), 14.8));
    QVERIFY(near(run.flight.quantity(Measure::LowestCell), 3.7));
    QVERIFY(near(run.flight.quantity(Measure::Rpm), 15000));
    QVERIFY(near(run.flight.quantity(Measure::Temperature1), 41));
    QVERIFY(near(run.flight.quantity(Measure::Satellites), 9));
    QVERIFY(near(run.flight.quantity(Measure::Dop), 4.5));
    QVERIFY(!run.flight.quantity(Measure::Temperature2).hasValue());
    QVERIFY(near(run.flight.quantity(Measure::Uptime), 127));
    QVERIFY(run.flight.gpsDateTime().text().isEmpty());
}

// frsky_d.c @064a8eec, frsky.c @075b3fbf: home distance, mode digits, GPS state, one cell.
void TestSenderFlights::iNav()
{
    Run run;
    const int cell = ((1950 >> 8)) | ((1950 & 0xFF) << 8); // 3.90 V, index 0
    run.cycles({{0x24, 12}, {0x25, -7}, {0x26, 998}, {0x30, 3}, {0x02, 40005}, {0x03, 20}, {0x06, cell},
                {0x3A, 7}, {0x3B, 9}, {0x07, 250}, {0x05, 3912}, {0x13, 100}, {0x1B, 0}, {0x23, 'N'},
                {0x12, 100}, {0x1A, 0}, {0x22, 'E'}},
               4, 1000, true);
    QCOMPARE(run.flight.sender().sender(), Sender::INav);
    QVERIFY(near(run.flight.quantity(Measure::FlightMode), 40005));
    QCOMPARE(run.flight.sender().flightModeText(), QStringLiteral("Аварийный режим"));
    QVERIFY(near(run.flight.quantity(Measure::Armed), 1));
    QVERIFY(near(run.flight.quantity(Measure::Satellites), 12));
    QVERIFY(near(run.flight.quantity(Measure::HomeSet), 1));
    QVERIFY(near(run.flight.quantity(Measure::LowestCell), 3.9));
    QCOMPARE(run.flight.cells().count(), 0);
    QVERIFY(!run.flight.quantity(Measure::Rpm).hasValue());
    QVERIFY(!run.flight.quantity(Measure::Temperature1).hasValue());
    // The placeholder 1° N 1° E: no fix, no home.
    QVERIFY(!run.flight.gpsHasFix());
    QVERIFY(!run.flight.home());
}

// AP_Frsky_D.cpp @82c18c1c: the 200 ms group without a tail, the 1 s GPS block in m/s.
void TestSenderFlights::arduPilot()
{
    Run run;
    for (int i = 0; i < 10; ++i) {
        run.cycles({{0x05, 123}, {0x02, 9}, {0x04, 80}, {0x39, 148}, {0x28, 52}, {0x10, 120}, {0x21, 37}}, 1, 200,
                   false);
        if (i % 5 == 4)
            run.cycles({{0x14, 90}, {0x13, 5545}, {0x1B, 2000}, {0x23, 'N'}, {0x12, 3737}, {0x1A, 5000},
                        {0x22, 'E'}, {0x11, 10}, {0x19, 0}, {0x01, 150}, {0x09, 0}},
                       1, 1, false);
    }
    QCOMPARE(run.flight.sender().sender(), Sender::ArduPilot);
    QVERIFY(near(run.flight.quantity(Measure::FlightMode), 9));
    QCOMPARE(run.flight.sender().flightModeText(), QStringLiteral("Посадка"));
    QVERIFY(near(run.flight.quantity(Measure::Satellites), 12));
    QVERIFY(near(run.flight.quantity(Measure::GpsFixType), 3));
    QVERIFY(near(run.flight.quantity(Measure::GroundSpeed), 36));
    QVERIFY(near(run.flight.quantity(Measure::BaroAltitude), 120.37));
    QVERIFY(near(run.flight.quantity(Measure::BatteryVoltage), 14.8));
    QVERIFY(run.flight.home());
}

// Without a controller's signs the hub protocol holds: temperatures, knots, hundredths.
void TestSenderFlights::frSkySensors()
{
    Run run;
    run.cycles({{0x24, 12}, {0x25, -7}, {0x26, 998}, {0x02, 25}, {0x05, 31}, {0x10, 120}, {0x21, 37},
                {0x11, 10}, {0x19, 50}, {0x13, 5545}, {0x1B, 2000}, {0x23, 'N'}, {0x12, 3737}, {0x1A, 5000},
                {0x22, 'E'}},
               5, 200, false);
    QCOMPARE(run.flight.sender().sender(), Sender::FrSkySensors);
    QVERIFY(near(run.flight.quantity(Measure::Temperature1), 25));
    QVERIFY(near(run.flight.quantity(Measure::Temperature2), 31));
    QVERIFY(near(run.flight.quantity(Measure::GroundSpeed), 10.5 * 1.852));
    QVERIFY(near(run.flight.quantity(Measure::BaroAltitude), 120.37));
    QVERIFY(!run.flight.quantity(Measure::FlightMode).hasValue());
}

QTEST_GUILESS_MAIN(TestSenderFlights)
#include "tst_SenderFlights.moc"
