// In auto, the sender is recognised from what only one firmware sends, and
// from then on its frames read its way; without evidence FrSky's sensors.

#include "SenderFrames.h"

#include "flight/FlightState.h"

#include <QTest>

using Measure = FlightState::Measure;
using senderframes::feed;
using senderframes::repeated;

class TestSenderRecognizer : public QObject
{
    Q_OBJECT

private slots:
    void evidence_data();
    void evidence();
    void recognisedSenderReadsItsWay();
    void aChosenSenderIsNotSecondGuessed();
};

void TestSenderRecognizer::evidence_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<Sender>("sender");
    QTest::addColumn<QString>("evidence");

    QTest::newRow("nothing") << QString() << Sender::FrSkySensors
                             << QStringLiteral("датчики FrSky: признаков контроллера нет");
    // iN frsky_d.c @064a8eec: 0x07 home distance, 0x08/0x20 pitch and roll.
    QTest::newRow("iNav-only IDs") << QStringLiteral("07:120 08:-35 20:12") << Sender::INav
                                   << QStringLiteral("iNav: кадры 0x07, 0x08 или 0x20 шлёт только iNav");
    QTest::newRow("one odd ID proves nothing") << QStringLiteral("07:120") << Sender::FrSkySensors << QString();
    // BF frsky_hub.c @301d01ab: acceleration cut to whole g.
    QTest::newRow("accel in whole g") << repeated(QStringLiteral("24:0 25:0 26:1000"), 10) << Sender::Betaflight
                                      << QStringLiteral("Betaflight: ускорения кратны 1 g");
    QTest::newRow("level accel that never moves") << repeated(QStringLiteral("24:0 25:0 26:0"), 10)
                                                  << Sender::FrSkySensors << QString();
    QTest::newRow("real accelerometer") << repeated(QStringLiteral("24:0 25:0 26:1000 24:12 25:-8 26:1003"), 10)
                                        << Sender::FrSkySensors << QString();
    // AP AP_Frsky_D.cpp @82c18c1c: every 200 ms Temp2, Temp1, fuel, VFAS, current, altitude.
    QTest::newRow("ArduPilot's 200 ms group")
        << repeated(QStringLiteral("05:123 02:5 04:80 39:148 28:10 10:12 21:5"), 2) << Sender::ArduPilot
        << QStringLiteral("ArduPilot: группа Темп. 2, Темп. 1, топливо, напряжение");
    QTest::newRow("any frame inside breaks the group")
        << repeated(QStringLiteral("05:123 02:5 28:10 04:80 39:148 10:12 21:5"), 3) << Sender::FrSkySensors
        << QString();
    QTest::newRow("the group after odd frames")
        << QStringLiteral("05:123 05:123 02:5 02:5 04:80 24:7 ") +
               repeated(QStringLiteral("05:123 02:5 04:80 39:148 28:10"), 2)
        << Sender::ArduPilot << QStringLiteral("ArduPilot: группа Темп. 2, Темп. 1, топливо, напряжение");
    QTest::newRow("one fine accel rules whole g out")
        << QStringLiteral("25:-8 ") + repeated(QStringLiteral("24:0 25:0 26:1000"), 20) << Sender::FrSkySensors
        << QString();
    // iNfm @075b3fbf: Temp1 mode digits, Temp2 GPS state with fix.
    QTest::newRow("iNav mode and GPS state") << repeated(QStringLiteral("02:1 05:3912"), 3) << Sender::INav
                                             << QStringLiteral("iNav: Темп. 1 — режим, Темп. 2 — состояние GPS");
    // BF: PDOP x 100 never twice running, Temp1 an ESC temperature.
    QTest::newRow("Betaflight's satellites and PDOP")
        << QStringLiteral("02:31 05:8 02:31 05:1350 02:32 05:8 02:32 05:1350 02:33 05:8") << Sender::FrSkySensors
        << QString();
    QTest::newRow("one hot Temp1 rules the mode out")
        << QStringLiteral("02:48 ") + repeated(QStringLiteral("02:1 05:3912"), 4) << Sender::FrSkySensors << QString();
    QTest::newRow("a hot sensor is no mode") << repeated(QStringLiteral("02:48 05:1500"), 4)
                                             << Sender::FrSkySensors << QString();
}

void TestSenderRecognizer::evidence()
{
    QFETCH(QString, frames);
    QFETCH(Sender, sender);
    QFETCH(QString, evidence);

    FlightState state;
    feed(state, frames);
    QCOMPARE(state.sender().choice(), Sender::Auto);
    QCOMPARE(state.sender().sender(), sender);
    if (!evidence.isEmpty())
        QCOMPARE(state.sender().evidenceText(), evidence);
}

void TestSenderRecognizer::recognisedSenderReadsItsWay()
{
    FlightState state;
    qint64 t = feed(state, QStringLiteral("02:15 06:%1").arg(senderframes::cellWord(0, 3.9)));
    QCOMPARE(state.quantity(Measure::Temperature1).value(), 15.0);
    QVERIFY(!state.quantity(Measure::FlightMode).hasValue());

    t = feed(state, QStringLiteral("07:1 07:2 07:3 02:40005 06:%1").arg(senderframes::cellWord(0, 3.9)), t);
    QCOMPARE(state.sender().sender(), Sender::INav);
    QCOMPARE(state.quantity(Measure::FlightMode).value(), 40005.0);
    // Temp1 read as a temperature before is void, and the mode is no temperature.
    QVERIFY(!state.quantity(Measure::Temperature1).hasValue());
    // The FrSky cells read before are gone: iNav's one average cell is no count.
    QCOMPARE(state.cells().count(), 0);
    QCOMPARE(state.quantity(Measure::LowestCell).value(), 3.9);
    state.reset();
    QCOMPARE(state.sender().sender(), Sender::FrSkySensors);
}

void TestSenderRecognizer::aChosenSenderIsNotSecondGuessed()
{
    FlightState state;
    state.setSender(Sender::ArduPilot);
    feed(state, QStringLiteral("07:1 07:2 07:3 ") + repeated(QStringLiteral("24:0 25:0 26:1000"), 10));
    QCOMPARE(state.sender().sender(), Sender::ArduPilot);
    QCOMPARE(state.sender().evidenceText(), QStringLiteral("ArduPilot: задан в настройках"));
}

QTEST_GUILESS_MAIN(TestSenderRecognizer)
#include "tst_SenderRecognizer.moc"
