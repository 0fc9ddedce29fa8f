// The alarm engine fed as the core feeds it: the flight state takes each
// frame first, then the engine. Scripts of frames (and, for a live link, a
// timer's ticks) against the events they must raise, at the moments they
// must raise them.

#include "alarms/AlarmEngine.h"
#include "flight/FlightState.h"
#include "flight/GeoPoint.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Plays short text scripts into a FlightState and an AlarmEngine and compares the events that come
// out, written as strings. parse turns a script into steps in time order, Rig::run hands them on
// one by one, and the listener set in Rig's constructor collects what the engine reports. Time
// comes from the steps alone, so no test waits on a real clock. The same script can run with or
// without ticks, which shows whether an alarm's moment depends on the timer.
constexpr qint64 TickMs = 50;

struct Step
{
    qint64 timeMs;
    enum { Link, Cell, Temperature, Height, Distance, Current, Capacity, Mode, Gps, Tick } kind;
    int up = 0;
    int down = 0;
    double value = 0; // volts, metres, amps or mAh
};

// One cell's hub frame: index 0, 1/500 V in twelve bits.
qint16 cellWord(double volts)
{
    const int steps = int(std::lround(volts * 500));
    // The two bytes are swapped: 3.5 V is 1750 steps, 0x6D6, and goes out as 0xD606. The cell
    // index shares the low byte with the top four bits of the steps, so it stays 0 only up to 4095
    // steps.
    return qint16(quint16((steps >> 8) | (steps & 0xFF) << 8));
}

// "L<up>[,<down>] <from>-<to>/<step>": link frames; "C<volts> …": a one-cell
// pack's frames; "H …": hub temperature frames; "A<metres> …": barometric
// height; "D<metres> …": a GPS fix that far north of the first one (home);
// "I<amps> …": current; "P<mAh> <ms>": the pack's capacity set from then on;
// "M<n> …": a controller's Temp1 (mode) as sent; "G<n> …": its Temp2 (GPS state);
// "E<ms>": where ticks end. With ticking, a tick every 50 ms runs from 0 to
// the end, after the frames of the same moment.
std::vector<Step> parse(const QString &script, bool ticking)
{
    std::vector<Step> steps;
    qint64 end = 0;
    for (const QString &token : script.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u' ');
        const QChar kind = parts[0].front();
        const QString arg = parts[0].mid(1);
        if (kind == u'E') {
            end = std::max(end, arg.toLongLong());
            continue;
        }
        const QStringList span = parts[1].split(u'/');
        const QStringList fromTo = span[0].split(u'-');
        const qint64 from = fromTo[0].toLongLong();
        const qint64 to = fromTo.value(1, fromTo[0]).toLongLong();
        const qint64 every = span.value(1, QStringLiteral("1000")).toLongLong();
        for (qint64 t = from; t <= to; t += every) {
            Step s{t, Step::Tick};
            s.value = arg.toDouble();
            if (kind == u'L') {
                const QStringList rssi = arg.split(u',');
                s.kind = Step::Link;
                s.up = rssi[0].toInt();
                s.down = rssi.value(1, rssi[0]).toInt();
            } else if (kind == u'C') {
                s.kind = Step::Cell;
            } else if (kind == u'A') {
                s.kind = Step::Height;
            } else if (kind == u'D') {
                s.kind = Step::Distance;
            } else if (kind == u'I') {
                s.kind = Step::Current;
            } else if (kind == u'P') {
                s.kind = Step::Capacity;
            } else if (kind == u'M') {
                s.kind = Step::Mode;
            } else if (kind == u'G') {
                s.kind = Step::Gps;
            } else {
                s.kind = Step::Temperature;
            }
            steps.push_back(s);
        }
        end = std::max(end, to);
    }
    if (ticking) {
        for (qint64 t = 0; t <= end; t += TickMs)
            steps.push_back({t, Step::Tick});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) {
        return a.timeMs < b.timeMs || (a.timeMs == b.timeMs && a.kind != Step::Tick && b.kind == Step::Tick);
    });
    return steps;
}

QString describe(const AlarmEvent &e)
{
    // Indexed by the event's kind, so the order here must match that enum.
    static const char *const kinds[] = {"raised", "repeated", "cleared"};
    QString s = QStringLiteral("%1 %2 %3").arg(e.timeMs).arg(AlarmCatalog::key(e.id), kinds[int(e.kind)]);
    // Marks events that carry words; an alarm raised under a more serious one shows up without it.
    if (!e.spoken.isEmpty())
        s += QStringLiteral(" said");
    return s;
}

// A latitude north of 55°30' N as the hub sends it: ddmm and ten-thousandths of a minute.
std::pair<qint16, qint16> latitudeNorthOfHome(double metres)
{
    const double minutes = 30 + metres / (GeoPoint::EarthRadiusM * std::numbers::pi / 180 / 60);
    const int tenThousandths = int(std::lround(minutes * 10000));
    return {qint16(5500 + tenThousandths / 10000), qint16(tenThousandths % 10000)};
}

struct Rig
{
    FlightState flight;
    AlarmEngine engine{flight};
    AlarmSettings settings;
    QStringList events;
    QStringList spoken;

    // Every alarm on a value is on; the charge alarm, with no hysteresis by
    // default, gets 5 % to show it keeps.
    explicit Rig(Sender sender = Sender::Auto)
    {
        flight.setSender(sender);
        settings.rule(AlarmId::Distance).enabled = true;
        settings.rule(AlarmId::ChargeUsed).enabled = true;
        settings.rule(AlarmId::ChargeUsed).hysteresis = 5;
        settings.capacityMah = 100;
        engine.setSettings(settings);
        engine.setListener([this](const AlarmEvent &e) {
            events << describe(e);
            if (!e.spoken.isEmpty())
                spoken << e.spoken;
        });
    }

    void hub(int dataId, qint16 value, qint64 timeMs)
    {
        const HubFrameSample sample{dataId, value, timeMs};
        flight.hubFrame(sample);
        engine.hubFrame(sample);
    }

    void run(const std::vector<Step> &steps)
    {
        for (const Step &s : steps) {
            const qint64 t = s.timeMs;
            switch (s.kind) {
            case Step::Link: {
                const LinkFrameSample sample{100, 100, s.up, s.down, t};
                flight.linkFrame(sample);
                engine.linkFrame(sample);
                break;
            }
            case Step::Cell:
                hub(0x06, cellWord(s.value), t);
                break;
            case Step::Temperature:
                hub(0x02, 20, t);
                break;
            case Step::Height:
                hub(0x10, qint16(s.value), t);
                hub(0x21, 0, t);
                break;
            case Step::Distance: {
                const auto [whole, part] = latitudeNorthOfHome(s.value);
                hub(0x12, 3700, t);
                hub(0x1A, 0, t);
                hub(0x13, whole, t);
                hub(0x1B, part, t);
                hub(0x22, 'E', t);
                hub(0x23, 'N', t);
                break;
            }
            case Step::Current:
                hub(0x28, qint16(std::lround(s.value * 10)), t);
                break;
            case Step::Mode:
                hub(0x02, qint16(quint16(s.value)), t);
                break;
            case Step::Gps:
                hub(0x05, qint16(quint16(s.value)), t);
                break;
            case Step::Capacity:
                settings.capacityMah = s.value;
                engine.setSettings(settings);
                break;
            case Step::Tick:
                engine.tick(t);
                break;
            }
        }
    }
};

} // namespace

class TestAlarmEngine : public QObject
{
    Q_OBJECT

private slots:
    void timing_data();
    void timing();
    void sameMomentsWithOrWithoutTicks_data();
    void sameMomentsWithOrWithoutTicks();
    void wordsTheAlarmsSay();
    void ruleSwitchedOffClearsAndStaysQuiet();
    void quietBeforeTheFirstFrame();
    void controllerAlarms_data();
    void controllerAlarms();
    void modeCalloutSaysTheMode();
};

// Defaults: signal low < 45 (hysteresis 3, debounce 1 s, repeat 15 s),
// critical < 42 (hysteresis 3, debounce 1 s, repeat 10 s); telemetry lost
// after 1.5 s (repeat 10 s); cell low < 3.5 V, critical < 3.3 V (hysteresis
// 0.1 V, debounce 2 s); sensors silent after 5 s with the link alive; height
// > 120 m (hysteresis 5 m, debounce 1 s); distance > 500 m (hysteresis 10 m,
// debounce 1 s); charge used > 80 % (the rig's 5 %, no debounce).
void TestAlarmEngine::timing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("fires once the breach has held its debounce")
        << "L60 0-900/100; L44 1000-3000/100" << QStringList{"2000 signalLow raised said"};
    QTest::newRow("either strength alarms")
        << "L60,60 0-900/100; L60,44 1000-3000/100" << QStringList{"2000 signalLow raised said"};
    QTest::newRow("a dip shorter than the debounce is not heard")
        << "L60 0-900/100; L44 1000-1800/100; L60 1900-5000/100" << QStringList{};
    QTest::newRow("repeats at its interval while on")
        << "L44 0-32000/100"
        << QStringList{"1000 signalLow raised said", "16000 signalLow repeated said",
                       "31000 signalLow repeated said"};
    QTest::newRow("clears only past the hysteresis")
        << "L44 0-2000/100; L47 2100-4000/100; L48 4100-5000/100"
        << QStringList{"1000 signalLow raised said", "4100 signalLow cleared"};
    QTest::newRow("values dancing around the threshold do not flap")
        << "L44 0-1500/100; L46 1550-9950/100; L44 1600-10000/100; L47 10050-19950/100; L48 10100-20000/100"
        << QStringList{"1000 signalLow raised said", "10100 signalLow cleared"};
    QTest::newRow("a dance that never holds a breach never fires")
        << "L46 0-9950/100; L44 50-10000/100" << QStringList{};
    QTest::newRow("telemetry lost 1.5 s after the last link frame, back with the next")
        << "L80 0-5000/100; E9000; L80 9000-9500/100"
        << QStringList{"6500 telemetryLost raised said", "9000 telemetryLost cleared",
                       "9000 telemetryBack raised said"};
    QTest::newRow("lost repeats while the link stays away")
        << "L80 0-1000/100; E22000"
        << QStringList{"2500 telemetryLost raised said", "12500 telemetryLost repeated said"};
    QTest::newRow("critical supersedes low and hands back to it")
        << "L60 0-900/100; L40 1000-12000/100; L44 12100-13000/100; L46 13100-14000/100"
        << QStringList{"2000 signalCritical raised said", "2000 signalLow raised",
                       "12000 signalCritical repeated said", "13100 signalCritical cleared",
                       "13100 signalLow repeated said"};
    QTest::newRow("low clearing with critical is not heard again")
        << "L40 0-2000/100; L90 2100-3000/100"
        << QStringList{"1000 signalCritical raised said", "1000 signalLow raised",
                       "2100 signalCritical cleared", "2100 signalLow cleared"};
    QTest::newRow("cell critical supersedes cell low")
        << "C3.8 0-2000/200; C3.2 2200-6000/200; C3.45 6200-7000/200"
        << QStringList{"4200 cellCritical raised said", "4200 cellLow raised", "6200 cellCritical cleared",
                       "6200 cellLow repeated said"};
    QTest::newRow("sensors silent while the link lives")
        << "L80 0-12000/100; H 0-3000/100; H 11000-12000/100"
        << QStringList{"8000 hubSilent raised said", "11000 hubSilent cleared"};
    QTest::newRow("no sensor alarm while the link is lost")
        << "L80 0-3000/100; H 0-3000/100; E10000; L80 10000-10200/100; H 10000-10200/100"
        << QStringList{"4500 telemetryLost raised said", "10000 telemetryLost cleared",
                       "10000 telemetryBack raised said"};

    // The alarms above a threshold: at it is no breach, and back below it
    // the alarm holds until the hysteresis is passed.
    QTest::newRow("height holds within its hysteresis")
        << "A0 0-900/100; A120 1000-2900/100; A121 3000-5000/100; A116 5100-7000/100; A115 7100-8000/100"
        << QStringList{"4000 altitude raised said", "7100 altitude cleared"};
    QTest::newRow("distance holds within its hysteresis")
        << "D0 0-900/100; D499 1000-1900/100; D505 2000-4000/100; D492 4100-6000/100; D489 6100-7000/100"
        << QStringList{"3000 distance raised said", "6100 distance cleared"};
    // 36 A for 0.2 s is 2 mAh, 2 % of 100 mAh: 80 % at 8 s, 84 % at the
    // last frame; a larger pack brings it to 76 %, then 70 %.
    QTest::newRow("charge used holds within its hysteresis")
        << "I36 0-8400/200; P110 10000; P120 12000; E13000"
        << QStringList{"8200 chargeUsed raised said", "12000 chargeUsed cleared"};
    // A capacity not known (0 mAh) is no share used, however much is drawn.
    QTest::newRow("no charge alarm without a capacity") << "P0 0; I36 0-12000/200; E13000" << QStringList{};
}

// Each script runs as a live link runs it, a tick every 50 ms.
void TestAlarmEngine::timing()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    Rig rig;
    rig.run(parse(script, true));
    // The whole list is compared, so an extra event fails as surely as a missing one.
    QCOMPARE(rig.events, expected);
}

void TestAlarmEngine::sameMomentsWithOrWithoutTicks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("sender");
    const int automatic = int(Sender::Auto);
    const int frsky = int(Sender::FrSkySensors);
    QTest::newRow("lost and back") << "L80 0-5000/100; L80 9000-9500/100" << automatic;
    QTest::newRow("low, critical, lost, back, clear")
        << "L60 0-900/100; L40 1000-6000/100; L44 9000-12000/100; L50 12100-14000/100" << automatic;
    QTest::newRow("sensors silent") << "L80 0-12000/100; H 0-3000/100; H 11000-12000/100" << automatic;
    // The sensors' silence passes its threshold after the last link frame
    // but before the link counts as lost: a replay sees no frame then.
    QTest::newRow("sensors silent in the link's last moments")
        << "L80 0-5900/100; H 0-1000/100; L80 12000-12500/100" << automatic;
    QTest::newRow("lost and back, sensors expected from the start")
        << "L80 0-5000/100; L80 9000-9500/100" << frsky;
    QTest::newRow("sensors silent from the start, lost, back and silent again")
        << "L80 0-8000/100; L80 12000-20000/100" << frsky;
}

// A replay at any speed gets no ticks between its frames: it must still hear
// what the live link heard, at the same moments.
void TestAlarmEngine::sameMomentsWithOrWithoutTicks()
{
    QFETCH(QString, script);
    QFETCH(int, sender);
    Rig live{Sender(sender)};
    live.run(parse(script, true));
    Rig replay{Sender(sender)};
    replay.run(parse(script, false));
    QVERIFY(!live.events.isEmpty());
    QCOMPARE(replay.events.join(u'\n'), live.events.join(u'\n'));
}

void TestAlarmEngine::wordsTheAlarmsSay()
{
    Rig rig;
    // The weaker of the two strengths is the one said, 44 and not 80. The last frames at 3000 put
    // the loss at 4500, and the single frame at 6000 brings the link back.
    rig.run(parse("L80,44 0-3000/100; C3.4 0-3000/200; E3000; L80 6000", true));
    QCOMPARE(rig.spoken,
             (QStringList{"Сигнал низкий, сорок четыре", "Батарея: три и четыре десятых вольта на банку",
                          "Телеметрия потеряна", "Телеметрия восстановлена"}));

    // Just under the threshold is never said as the threshold itself.
    Rig justUnder;
    // The nearest tenth to 3.49 is 3.5, the threshold, so the words must round down to 3.4.
    justUnder.run(parse("C3.49 0-3000/200", true));
    QCOMPARE(justUnder.spoken, QStringList{"Батарея: три и четыре десятых вольта на банку"});
}

void TestAlarmEngine::ruleSwitchedOffClearsAndStaysQuiet()
{
    Rig rig;
    rig.run(parse("L44 0-2000/100", true));
    QVERIFY(rig.engine.isShown(AlarmId::SignalLow));
    AlarmSettings settings;
    settings.rule(AlarmId::SignalLow).enabled = false;
    // The new settings take effect without waiting for a frame: the clear is stamped 2000, the
    // last moment the engine was given.
    rig.engine.setSettings(settings);
    QVERIFY(!rig.engine.isShown(AlarmId::SignalLow));
    // Nearly 38 s of breach, long enough for the debounce and two repeats had the rule been on.
    rig.run(parse("L44 2100-40000/100", true));
    QCOMPARE(rig.events, (QStringList{"1000 signalLow raised said", "2000 signalLow cleared"}));
}

// A window open with no port, or values fed from elsewhere, raises nothing.
void TestAlarmEngine::quietBeforeTheFirstFrame()
{
    Rig rig;
    // Under both strength limits, but given to the flight state only: the engine itself has seen
    // no frame.
    const LinkFrameSample weak{0, 0, 10, 10, 0};
    rig.flight.linkFrame(weak);
    // 20 s outlasts the debounces, the 1.5 s for a lost link and the 5 s for silent sensors.
    for (qint64 t = 0; t < 20000; t += TickMs)
        rig.engine.tick(t);
    QVERIFY(rig.events.isEmpty());
    QVERIFY(rig.engine.shownAlarms().empty());
}

// iNav's Temp1: 5 ready and armed, +10 angle, +200 altitude hold, +1000
// return home, +40000 failsafe; its Temp2: satellites + 100 × HDOP grade +
// 1000 fix + 2000 home (frsky.c 075b3fbf). ArduPilot's Temp1 is the mode
// number, its Temp2 satellites × 10 + fix (AP_Frsky_D.cpp 82c18c1c). Few
// satellites: below 6, clear from 7, 2 s debounce, repeat 30 s; failsafe:
// no debounce, repeat 10 s.
void TestAlarmEngine::controllerAlarms_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    const int inav = int(Sender::INav);
    const int ardupilot = int(Sender::ArduPilot);
    const int betaflight = int(Sender::Betaflight);

    QTest::newRow("mode change called out once per change, the first mode is none")
        << inav << "L80 0-12000/100; M15 0-3000/500; M215 3500-6000/500; M1215 6500-12000/500"
        << QStringList{"3500 flightModeChange raised said", "6500 flightModeChange raised said"};
    QTest::newRow("arming is no mode change")
        << inav << "L80 0-6000/100; M11 0-2000/500; M15 2500-6000/500" << QStringList{};
    QTest::newRow("ArduPilot mode numbers")
        << ardupilot << "L80 0-6000/100; M5 0-2000/200; M11 2200-4000/200; M5 4200-6000/200"
        << QStringList{"2200 flightModeChange raised said", "4200 flightModeChange raised said"};
    QTest::newRow("a stale mode coming back the same is no change")
        << inav << "L80 0-30000/100; M215 0-2000/500; M215 25000-30000/500"
        << QStringList{"7000 hubSilent raised said", "25000 hubSilent cleared"};
    QTest::newRow("a mode changed during the silence is called out when it comes back")
        << inav << "L80 0-30000/100; M215 0-2000/500; M1215 25000-30000/500"
        << QStringList{"7000 hubSilent raised said", "25000 hubSilent cleared",
                       "25000 flightModeChange raised said"};

    QTest::newRow("few satellites fires after its debounce, holds in the band, clears from 7")
        << inav
        << "L80 0-20000/100; G3912 0-2000/1000; G3905 3000-9000/1000; G3906 10000-14000/1000; G3907 15000-20000/1000"
        << QStringList{"5000 fewSatellites raised said", "15000 fewSatellites cleared"};
    QTest::newRow("few satellites repeats while on")
        << ardupilot << "L80 0-40000/200; G53 0-40000/200"
        << QStringList{"2000 fewSatellites raised said", "32000 fewSatellites repeated said"};
    QTest::newRow("a dip shorter than the debounce is not heard")
        << inav << "L80 0-10000/100; G3912 0-2000/1000; G3904 3000; G3912 4000-10000/1000"
        << QStringList{};
    QTest::newRow("Betaflight satellites, its PDOP sends never read as satellites")
        << betaflight << "L80 0-10000/100; G12 0-10000/1000; G340 500-9500/1000" << QStringList{};
    QTest::newRow("stale satellites hold the alarm, never say it again")
        << inav << "L80 0-60000/100; G3903 0-1000/1000"
        << QStringList{"2000 fewSatellites raised said", "6000 hubSilent raised said",
                       "36000 hubSilent repeated said"};
    // A GPS on the ground counts 0 satellites until it finds some: no loss
    // until one was counted. iNav tells arming: a disarmed model is quiet.
    QTest::newRow("a GPS still searching is no loss")
        << ardupilot << "L80 0-10000/200; G1 0-4000/200; G103 4200-10000/200" << QStringList{};
    QTest::newRow("all satellites lost once some were counted")
        << ardupilot << "L80 0-10000/200; G83 0-3000/200; G1 3200-10000/200"
        << QStringList{"5200 fewSatellites raised said"};
    QTest::newRow("few satellites wait for the model to be armed")
        << inav << "L80 0-12000/100; M11 0-6000/500; M15 6500-12000/500; G1905 0-12000/1000"
        << QStringList{"8500 fewSatellites raised said"};
    QTest::newRow("disarming ends few satellites")
        << inav << "L80 0-12000/100; M15 0-6000/500; M11 6500-12000/500; G1905 0-12000/1000"
        << QStringList{"2000 fewSatellites raised said", "6500 fewSatellites cleared"};

    QTest::newRow("iNav failsafe fires at once, repeats, clears")
        << inav << "L80 0-30000/100; M1215 0-5000/500; M41215 5500-17000/500; M1215 17500-30000/500"
        << QStringList{"5500 flightModeChange raised said", "5500 modelFailsafe raised said",
                       "15500 modelFailsafe repeated said", "17500 flightModeChange raised said",
                       "17500 modelFailsafe cleared"};
    QTest::newRow("ArduPilot's return home is no failsafe")
        << ardupilot << "L80 0-5000/200; M5 0-2000/200; M11 2200-5000/200"
        << QStringList{"2200 flightModeChange raised said"};
    // Chosen, a sender is expected to speak: its silence from the start
    // counts from the link's first frame, and again from its return. On
    // auto the receiver may have no sensors (the link-only rows above).
    QTest::newRow("sensors chosen, silent from the start")
        << int(Sender::FrSkySensors) << "L80 0-12000/100" << QStringList{"5000 hubSilent raised said"};
    QTest::newRow("a chosen controller silent from the start, its silence counted again after a loss")
        << inav << "L80 0-6000/100; L80 9000-16000/100; E16000"
        << QStringList{"5000 hubSilent raised said",    "7500 telemetryLost raised said",
                       "9000 telemetryLost cleared",    "9000 telemetryBack raised said",
                       "9000 hubSilent cleared",        "14000 hubSilent raised said"};
    QTest::newRow("on auto a receiver without sensors is not told its sensors are silent")
        << int(Sender::Auto) << "L80 0-12000/100" << QStringList{};
    QTest::newRow("a failsafe gone stale holds its alarm without repeats, clears when it ends")
        << inav << "L80 0-40000/100; M41215 0-2000/500; M1215 35000-40000/500"
        << QStringList{"0 modelFailsafe raised said", "7000 hubSilent raised said", "35000 hubSilent cleared",
                       "35000 flightModeChange raised said", "35000 modelFailsafe cleared"};
}

void TestAlarmEngine::controllerAlarms()
{
    QFETCH(int, sender);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    Rig rig{Sender(sender)};
    rig.run(parse(script, true));
    QCOMPARE(rig.events, expected);

    // A replay, without ticks, hears the same.
    Rig replay{Sender(sender)};
    replay.run(parse(script, false));
    QCOMPARE(replay.events, expected);
}

void TestAlarmEngine::modeCalloutSaysTheMode()
{
    Rig rig{Sender::INav};
    rig.run(parse("L80 0-3000/100; M215 0-1000/500; M1215 1500-2000/500; M41215 2500-3000/500", true));
    QCOMPARE(rig.spoken, (QStringList{"Режим: угол, удержание высоты, возврат домой",
                                      "Режим: угол, удержание высоты, возврат домой, аварийный режим",
                                      "Отказ связи на модели"}));

    Rig plane{Sender::ArduPilot};
    plane.run(parse("L80 0-3000/200; M10 0-1000/200; M11 1200-3000/200; G53 0-3000/200", true));
    QCOMPARE(plane.spoken, (QStringList{"Режим: возврат домой", "Мало спутников: пять"}));
}

QTEST_GUILESS_MAIN(TestAlarmEngine)
#include "tst_AlarmEngine.moc"
