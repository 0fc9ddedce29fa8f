// Doubtful values: each quantity's plausible range, the steps no model
// makes, the cells against the pack voltage, the cell round after a gap and
// the GPS fix's currency; a doubtful value never reaches the alarms or the
// flight summary.

#include "HubFrameScript.h"
#include "alarms/AlarmEngine.h"
#include "flight/DoubtText.h"
#include "flight/FlightState.h"

#include <QTest>

#include <cmath>

using Measure = FlightState::Measure;

namespace {

constexpr qint64 StepMs = HubFrameScript::StepMs;

// A cell frame's word: index in the first byte's high half, 1/500 V in twelve bits.
int cellWord(int index, double volts)
{
    // Rounded, not cut, since volts × 500 may land just under a whole number. For 3.9 V at index 1
    // the steps are 1950 = 0x79E, the first byte is 0x17, the second 0x9E, and the word 0x9E17,
    // written as a signed 16-bit number. Twelve bits hold up to 8.19 V.
    const int steps = int(std::lround(volts * 500));
    return qint16(quint16((index << 4 | steps >> 8) | (steps & 0xFF) << 8));
}

// One round of cells from index 0, and index 0 again to close it.
QString cells(std::initializer_list<double> volts, qint64 atMs = -1)
{
    // The list must not be empty, as its first value is read again at the end. Two cells give the
    // indices 0, 1, 0; the repeated 0 marks the round as complete.
    QString s;
    int index = 0;
    for (double v : volts) {
        s += QStringLiteral("06:%1").arg(cellWord(index++, v));
        // The time goes on the first frame alone; atMs is reset below, and the later frames carry
        // none.
        if (atMs >= 0)
            s += QStringLiteral("@%1").arg(atMs);
        s += u' ';
        atMs = -1;
    }
    // The trailing space lets the result be joined to more frames.
    return s + QStringLiteral("06:%1 ").arg(cellWord(0, *volts.begin()));
}

// A whole fix at 55°45.2000′ N, 37°37.5000′ E, with a trailing space for joining. Rows about GPS
// altitude and speed start with it because those values do not count without a fix.
const QString HomeFix = QStringLiteral("13:5545 1B:2000 23:N 12:3737 1A:5000 22:E ");

// The flight state and, behind it, the alarms on every value, at thresholds
// a plausible flight of the tests never crosses.
struct Rig
{
    // The engine takes the flight state in its constructor, so flight has to be declared before
    // it.
    FlightState flight;
    AlarmEngine engine{flight};
    QStringList raised;

    Rig()
    {
        AlarmSettings settings;
        for (AlarmId id : {AlarmId::CellLow, AlarmId::CellCritical, AlarmId::BatteryLow, AlarmId::Altitude,
                           AlarmId::Distance}) {
            settings.rule(id).enabled = true;
            // Without a debounce, a single doubtful value that reached the engine would raise its
            // alarm at once, so an empty raised list means something.
            settings.rule(id).debounceMs = 0;
        }
        // The spikes in the tests lie well beyond these: a cell of 1.04 V is under both cell
        // thresholds, and a jump to 5000 m is over the 500 m limit.
        settings.rule(AlarmId::CellLow).threshold = 3.5;
        settings.rule(AlarmId::CellCritical).threshold = 3.3;
        settings.rule(AlarmId::BatteryLow).threshold = 3;
        settings.rule(AlarmId::Altitude).threshold = 500;
        settings.rule(AlarmId::Distance).threshold = 100000;
        engine.setSettings(settings);
        // The listener captures this, so a Rig must stay where it was built. Other kinds of alarm
        // events are ignored.
        engine.setListener([this](const AlarmEvent &e) {
            if (e.kind == AlarmEvent::Kind::Raised)
                raised << QString::number(int(e.id));
        });
    }

    // Each frame to the flight state and the engine, which then ticks at its time.
    qint64 feed(const QString &frames, qint64 startMs = 0)
    {
        // The flight state takes the frame first, so that the engine and its tick see the value
        // already updated and judged. The returned time can serve as the start of the next feed.
        return HubFrameScript::play(frames, startMs, [this](const HubFrameSample &frame) {
            flight.hubFrame(frame);
            engine.hubFrame(frame);
            engine.tick(frame.timeMs);
        });
    }
};

} // namespace

class TestPlausibility : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void doubtfulNeverReachesAlarmsOrSummary_data();
    void doubtfulNeverReachesAlarmsOrSummary();
    void cellCountFromThePackAtTheStart_data();
    void cellCountFromThePackAtTheStart();
    void wrappedBetaflightCellsRaiseNoCellAlarm();
    void cellsBelievedAgainAfterASag();
    void cellCountIsLearnedAgainOnlyFromAWholeRound();
    void gpsValuesCountOnlyWhileTheFixIsCurrent();
};

// Frames are written as a hexadecimal id, a colon and a decimal word, with @ and milliseconds
// where the time matters. Each row names the quantity to read after the last frame, its value and
// the exact text of the doubt.
void TestPlausibility::ranges_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("measure");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("reason"); // empty: plausible

    // The measure travels as an int, so the column needs no registered metatype.
    const auto row = [](const char *name, const QString &frames, Measure m, double value, const char *reason) {
        QTest::newRow(name) << frames << int(m) << value << QString::fromUtf8(reason);
    };
    // The pack and current words are in tenths: 168 is 16.8 V and 360 is 36 A.
    row("pack 16.8 V", "39:168", Measure::BatteryVoltage, 16.8, "");
    row("pack 100 V", "39:1000", Measure::BatteryVoltage, 100, "вне пределов 0…60 В");
    row("current 36 A", "28:360", Measure::Current, 36, "");
    row("current 600 A", "28:6000", Measure::Current, 600, "вне пределов -10…500 А");
    row("temperature 1 at 45 °C", "02:45", Measure::Temperature1, 45, "");
    row("temperature 1 at -25531 °C", "02:-25531", Measure::Temperature1, -25531, "вне пределов -40…200 °C");
    row("temperature 2 at 1912 °C", "05:1912", Measure::Temperature2, 1912, "вне пределов -40…200 °C");
    row("rpm 6000", "03:100", Measure::Rpm, 6000, "");
    // The rpm word is multiplied by 60: 24314 gives 1458840, far over the limit.
    row("rpm of a stuffed frame", "03:24314", Measure::Rpm, 1458840, "вне пределов 0…200000 об/мин");
    row("vario 2.5 m/s", "30:250", Measure::VerticalSpeed, 2.5, "");
    row("vario 200 m/s", "30:20000", Measure::VerticalSpeed, 200, "вне пределов -100…100 м/с");
    row("accel 1 g", "24:1000", Measure::AccelX, 1, "");
    row("accel 20 g", "26:-20000", Measure::AccelZ, -20, "вне пределов -16…16 g");
    // The speed is in knots: 50 × 1.852 = 92.6 km/h, while 400 knots are 740.8 km/h and out of
    // range.
    row("ground speed 92.6 km/h", HomeFix + "11:50 19:0", Measure::GroundSpeed, 92.6, "");
    row("ground speed 740.8 km/h", HomeFix + "11:400 19:0", Measure::GroundSpeed, 740.8,
        "вне пределов 0…600 км/ч");
    // 60 m in half a second still passes; the next row's 4900 m in the same time does not.
    row("baro climbing 60 m in 0.5 s", "10:100 21:0 10:160@500 21:0", Measure::BaroAltitude, 160, "");
    row("baro jumping 4900 m", "10:100 21:0 10:5000@500 21:0", Measure::BaroAltitude, 5000,
        "скачок, какого модель не делает");
    // The start is at 100 m, so a reading of -900 m is -1000 m above it; the doubt carries over to
    // the derived height.
    row("height above the start jumping", "10:100 21:0 10:-900@500 21:0", Measure::RelativeAltitude, -1000,
        "скачок, какого модель не делает");
    // One spike must not spoil the next good reading: 101 m close to the earlier 100 m is
    // plausible again.
    row("baro back from a spike", "10:100 21:0 10:5000@500 21:0 10:101@600 21:0", Measure::BaroAltitude, 101,
        "");
    // The opposite case: when the following reading confirms the new level, it is believed, so a
    // real change is not doubted for good.
    row("baro staying where it jumped", "10:100 21:0 10:600@500 21:0 10:601@600 21:0", Measure::BaroAltitude,
        601, "");
    row("GPS altitude jumping", HomeFix + "01:100 09:0 " + HomeFix + "01:3000 09:0", Measure::GpsAltitude,
        3000, "скачок, какого модель не делает");
    // Home is at 100 m, so 3000 m gives 2900 m above it, with the doubt of the GPS altitude behind
    // it.
    row("above home jumping", HomeFix + "01:100 09:0 " + HomeFix + "01:3000 09:0", Measure::AltitudeAboveHome,
        2900, "скачок, какого модель не делает");
    // As the first altitude it has nothing before it to jump from, so the range alone decides.
    row("GPS altitude 19000 m", HomeFix + "01:19000 09:0", Measure::GpsAltitude, 19000, "");
    row("GPS altitude 30000 m", HomeFix + "01:30000 09:0", Measure::GpsAltitude, 30000,
        "вне пределов -1000…20000 м");
    row("cells without a pack", cells({3.9, 3.85, 3.95, 3.92}), Measure::LowestCell, 3.85, "");
    row("a cell of 1.04 V without a pack", cells({3.9, 1.04, 3.95, 3.92}), Measure::LowestCell, 1.04,
        "банка вне пределов 2…4.5 В");
    // One bad cell makes the whole sum doubtful, though 4.6 + 3.9 = 8.5 V would suit a pack of
    // two.
    row("a cell of 4.6 V without a pack", cells({4.6, 3.9}), Measure::CellSum, 8.5,
        "банка вне пределов 2…4.5 В");
    row("cells adding up to the pack", "39:156 " + cells({3.9, 3.9, 3.9, 3.9}), Measure::CellSum, 15.6, "");
    // 15.6 V against 14.3 V is 1.3 V or 9 % off, which is still accepted as agreeing.
    row("cells 9 % off the pack", "39:143 " + cells({3.9, 3.9, 3.9, 3.9}), Measure::CellSum, 15.6, "");
}

void TestPlausibility::ranges()
{
    QFETCH(QString, frames);
    QFETCH(int, measure);
    QFETCH(double, value);
    QFETCH(QString, reason);

    Rig rig;
    rig.feed(frames);
    const Measure m = Measure(measure);
    const Quantity &q = rig.flight.quantity(m);
    QVERIFY(q.hasValue());
    // The value itself is kept as it came, doubtful or not.
    QVERIFY2(std::abs(q.value() - value) < 1e-6, qPrintable(QString::number(q.value())));
    // An empty reason stands for a plausible value, so one column checks both the flag and its
    // text.
    QCOMPARE(q.isDoubtful(), !reason.isEmpty());
    QCOMPARE(DoubtText::of(m, q.doubt()), reason);
    if (!reason.isEmpty()) {
        QVERIFY(rig.flight.doubtfulValues() > 0);
        // The extremes may hold trusted values alone: either there is none yet, or the maximum is
        // not the doubtful value just read.
        QVERIFY(!q.hasTrusted() || q.max() != q.value());
    }
}

void TestPlausibility::doubtfulNeverReachesAlarmsOrSummary_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("summary"); // the lines that must read so

    // If the 5000 m counted, it would show as the greatest height and start a flight; the summary
    // must still have no flight time and 0.0 m.
    QTest::newRow("a baro spike: no flight, no altitude alarm")
        << "10:100 21:0 10:5000@500 21:0 10:100@600 21:0 10:100@20000 21:0"
        << "Время полёта: нет данных\nНаибольшая высота: 0.0 м";
    QTest::newRow("a GPS altitude jump without a barometer")
        << HomeFix + "01:100 09:0 " + HomeFix + "01:3000@1000 09:0 " + HomeFix + "01:101@2000 09:0"
        << "Наибольшая высота: 1.0 м";
    // 20 knots are 37.04 km/h, which remains the greatest speed after the 400 knots.
    QTest::newRow("a speed no model flies")
        << HomeFix + "11:20 19:0 " + HomeFix + "11:400@1000 19:0"
        << "Наибольшая скорость: 37.0 км/ч";
    QTest::newRow("a wrapped cell without a pack")
        << cells({3.9, 3.9, 3.9, 3.9}) + cells({1.04, 1.04, 1.04, 1.04}, 1000)
        << "Наименьшее напряжение банки: 3.90 В";
    // 10 A over the first second is 2.8 mAh, shown as 3. The 3000 A that follow add nothing; had
    // they counted, each second would add over 800 mAh.
    QTest::newRow("a current no pack gives")
        << "28:100@0 28:100@1000 28:30000@2000 28:30000@3000 28:30000@4000"
        << "Израсходовано: 3 мА·ч";
}

void TestPlausibility::doubtfulNeverReachesAlarmsOrSummary()
{
    QFETCH(QString, frames);
    QFETCH(QString, summary);

    Rig rig;
    rig.feed(frames);
    // Makes sure the row really contained a doubtful value; otherwise the checks below would prove
    // nothing.
    QVERIFY(rig.flight.doubtfulValues() > 0);
    QVERIFY2(rig.raised.isEmpty(), qPrintable(rig.raised.join(u' ')));
    const QString text = rig.flight.summaryText();
    // The line break is part of the match, so an expected line cannot match the beginning of a
    // longer value.
    for (const QString &line : summary.split(u'\n'))
        QVERIFY2(text.contains(line + u'\n'), qPrintable(text));
}

void TestPlausibility::cellCountFromThePackAtTheStart_data()
{
    QTest::addColumn<int>("setCells"); // 0: auto
    QTest::addColumn<int>("chemistry");
    QTest::addColumn<int>("packDecivolts");
    QTest::addColumn<int>("count"); // -1: none

    using C = BatteryPack::Chemistry;
    // The counts in the automatic rows are the smallest that keep a cell at or below its full
    // voltage: 16.8 V over four cells is 4.2 V, over three it would be 5.6 V.
    QTest::newRow("auto, LiPo 4S charged") << 0 << int(C::LiPo) << 168 << 4;
    // 15.2 V is 3.8 V a cell over four and 5.07 V over three, so a partly used pack still gives
    // four.
    QTest::newRow("auto, LiPo 4S at storage") << 0 << int(C::LiPo) << 152 << 4;
    QTest::newRow("auto, LiPo 3S charged") << 0 << int(C::LiPo) << 126 << 3;
    QTest::newRow("auto, LiPo 6S charged") << 0 << int(C::LiPo) << 252 << 6;
    QTest::newRow("auto, LiHV 4S charged") << 0 << int(C::LiHV) << 174 << 4;
    QTest::newRow("auto, LiPo 4S read as LiHV") << 0 << int(C::LiHV) << 168 << 4;
    QTest::newRow("auto, Li-ion 3S low") << 0 << int(C::LiIon) << 105 << 3;
    QTest::newRow("auto, Li-ion 2S charged") << 0 << int(C::LiIon) << 84 << 2;
    // 52.2 / 12 = 4.35 V, a full LiHV cell at the highest count found automatically. In the next
    // row 59.0 / 12 = 4.92 V is too much for LiPo, and no count is given.
    QTest::newRow("auto, 12S LiHV") << 0 << int(C::LiHV) << 522 << 12;
    QTest::newRow("auto, more than 12 cells") << 0 << int(C::LiPo) << 590 << -1;
    // A count set by hand wins over the voltage, even at 2.8 V a cell.
    QTest::newRow("set to 6 on a 4S pack") << 6 << int(C::LiPo) << 168 << 6;
}

// The count divides the pack when the cell frames do not add up to it.
void TestPlausibility::cellCountFromThePackAtTheStart()
{
    QFETCH(int, setCells);
    QFETCH(int, chemistry);
    QFETCH(int, packDecivolts);
    QFETCH(int, count);

    Rig rig;
    rig.flight.setBatteryPack({setCells, BatteryPack::Chemistry(chemistry)});
    // The pack comes first, and the cells add up to 2.9 V, which matches none of the packs here.
    // That forces the state to fall back on the pack.
    rig.feed(QStringLiteral("39:%1 ").arg(packDecivolts) + cells({1.0, 1.0, 0.9}));
    const std::optional<int> packCount = rig.flight.cellReading().packCount();
    QCOMPARE(packCount.value_or(-1), count);
    const Quantity &lowest = rig.flight.quantity(Measure::LowestCell);
    QCOMPARE(rig.flight.cellReading().isDerived(), count > 0);
    // With no count there is nothing to put in place of the bad cells, so the lowest one is shown
    // with a doubt.
    QCOMPARE(lowest.isDoubtful(), count < 0);
    if (count > 0) {
        QCOMPARE(rig.flight.cellCount(), count);
        // Derived cells are all equal: 16.8 V over four gives 4.2 V as the lowest, and their sum
        // is the pack voltage itself.
        QVERIFY(std::abs(lowest.value() - packDecivolts / 10.0 / count) < 1e-9);
        QVERIFY(std::abs(rig.flight.quantity(Measure::CellSum).value() - packDecivolts / 10.0) < 1e-9);
    }
}

// Betaflight's 0x06: per-cell volts × 5000, of which the radio keeps twelve
// bits (betaflight/betaflight src/main/telemetry/frsky_hub.c @301d01ab,
// sendVoltageCells); every index carries the average cell, one a second.
void TestPlausibility::wrappedBetaflightCellsRaiseNoCellAlarm()
{
    Rig rig;
    constexpr int Cells = 4;
    int shownDoubtful = 0;
    for (int s = 0; s < 600; ++s) {
        const qint64 t = s * 1000;
        const int packCentivolts = 1680 - 280 * s / 600; // 16.80 V down to 14.04 V
        // The average cell × 5000, rounded: at 16.80 V this is 21000, or 0x5208. Twelve bits keep
        // 0x208 = 520, which reads as 520 / 500 = 1.04 V instead of 4.2 V.
        const int cv = (packCentivolts * 100 + Cells) / (2 * Cells);
        const int index = s % Cells;
        const int word = index << 4 | (cv & 0xFF) << 8 | (cv & 0xF00) >> 8;
        // The pack is sent in tenths, cut off, and goes 5 ms ahead of the cell so that the cell
        // can be judged against it.
        rig.feed(QStringLiteral("39:%1@%2 06:%3@%4").arg(packCentivolts / 10).arg(t).arg(qint16(word)).arg(t + 5));
        for (int i = 0; i < rig.flight.cells().count(); ++i) {
            const Quantity &cell = rig.flight.cells().cell(i);
            // Looks at the cells as received, where a wrapped value may still appear as long as it
            // is marked doubtful.
            if (cell.hasValue() && cell.value() < 2.0) {
                QVERIFY2(cell.isDoubtful(), qPrintable(QStringLiteral("cell %1 at %2 s").arg(i).arg(s)));
                ++shownDoubtful;
            }
        }
        // The lowest cell is what alarms and summary use. Range checks alone cannot catch every
        // wrapped value: a true 3.7 V gives 18500, keeps 2116 and reads as 4.23 V. The comparison
        // with the pack has to catch those.
        const Quantity &lowest = rig.flight.quantity(Measure::LowestCell);
        if (lowest.hasValue())
            QVERIFY2(lowest.value() >= 3.4 || lowest.isDoubtful(), qPrintable(QStringLiteral("%1 at %2 s, derived %3").arg(lowest.value()).arg(s).arg(rig.flight.cellReading().isDerived())));
    }
    // The stream did wrap, and the cells shown came from the pack.
    QVERIFY(shownDoubtful > 0);
    QCOMPARE(rig.flight.cellCount(), Cells);
    QVERIFY(rig.flight.cellReading().isDerived());
    // By the end the pack reads 14.0 V, so the derived cell sits at 3.5 V, exactly on the CellLow
    // threshold, and must not raise it.
    QVERIFY2(rig.raised.isEmpty(), qPrintable(rig.raised.join(u' ')));
    QVERIFY(rig.flight.summaryText().contains(QStringLiteral("Наименьшее напряжение банки: 3.5")));
}

// A sum off the pack may be the pack sagging between the readings: the pack
// stands in while it lasts, the cells count again once they agree.
void TestPlausibility::cellsBelievedAgainAfterASag()
{
    Rig rig;
    rig.feed("39:156 " + cells({3.9, 3.9, 3.9, 3.9}));
    QVERIFY(!rig.flight.cellReading().isDerived());
    // 15.6 V of cells against 13.6 V is 2 V or about 15 % off, beyond what is accepted, so the
    // pack shared among four cells gives 3.4 V.
    rig.feed("39:136 " + cells({3.9, 3.9, 3.9, 3.9}, 1000));
    QVERIFY(rig.flight.cellReading().isDerived());
    QCOMPARE(rig.flight.quantity(Measure::LowestCell).value(), 3.4);
    // The cells add up to 15.45 V against 15.4 V and agree again. The lowest must be the real 3.8
    // V, not the pack's average of 3.85 V.
    rig.feed("39:154 " + cells({3.85, 3.8, 3.9, 3.9}, 2000));
    QVERIFY(!rig.flight.cellReading().isDerived());
    QVERIFY(std::abs(rig.flight.quantity(Measure::LowestCell).value() - 3.8) < 1e-9);
    QVERIFY(!rig.flight.quantity(Measure::LowestCell).isDoubtful());
}

void TestPlausibility::cellCountIsLearnedAgainOnlyFromAWholeRound()
{
    Rig rig;
    // Four cells, one a second, as Betaflight sends them.
    QString before;
    // Eleven frames are two full rounds and then cells 0, 1 and 2.
    for (int s = 0; s < 11; ++s)
        before += QStringLiteral("06:%1@%2 ").arg(cellWord(s % 4, 3.85)).arg(s * 1000);
    rig.feed(before);
    QCOMPARE(rig.flight.cells().count(), 4);
    // The link goes after cells 0, 1 and 2 of a round, for 5 s; cell 0 comes first again.
    QString after;
    for (int s = 0; s < 12; ++s)
        after += QStringLiteral("06:%1@%2 ").arg(cellWord(s % 4, 3.84)).arg(16000 + s * 1000);
    qint64 t = 16000;
    const QStringList frames = after.split(u' ', Qt::SkipEmptyParts);
    // Fed one at a time, because a count that is wrong for a single frame would be missed by a
    // check at the end. Cells 0, 1, 2 and then 0 across the gap look just like a round of three.
    for (const QString &frame : frames) {
        rig.feed(frame);
        QCOMPARE(rig.flight.cells().count(), 4);
        const Quantity &sum = rig.flight.quantity(Measure::CellSum);
        // Sums from before the gap are skipped. Four cells of 3.84 V make 15.36 V; a sum of three
        // would be 11.52 V and fail.
        if (sum.timeMs() >= 16000)
            QVERIFY2(sum.value() > 4 * 3.83 && sum.value() < 4 * 3.86, qPrintable(QString::number(t)));
        t += 1000;
    }
    // Shows that the sum was renewed after the gap, so the check in the loop did run.
    QVERIFY(rig.flight.quantity(Measure::CellSum).timeMs() >= 16000);

    // A pack of another count is learned from its first whole round.
    QString other;
    // Seven frames are two rounds of three and the cell 0 that closes the second.
    for (int s = 0; s < 7; ++s)
        other += QStringLiteral("06:%1@%2 ").arg(cellWord(s % 3, 3.9)).arg(40000 + s * 1000);
    rig.feed(other);
    QCOMPARE(rig.flight.cells().count(), 3);
}

void TestPlausibility::gpsValuesCountOnlyWhileTheFixIsCurrent()
{
    Rig rig;
    qint64 t = rig.feed(HomeFix + "01:100 09:0 11:10 19:0 14:90 1C:0");
    // A reference into the flight state, so the later checks read the current value through it.
    const Quantity &altitude = rig.flight.quantity(Measure::GpsAltitude);
    QCOMPARE(altitude.value(), 100.0);
    // The GPS goes quiet; its altitude, speed and course words go on as zeros.
    rig.feed("01:0@5000 09:0 11:0 19:0 14:0 1C:0", t);
    QCOMPARE(altitude.value(), 100.0);
    // The zeros must leave the stamp alone as well as the value, so the altitude still shows its
    // age.
    QVERIFY(altitude.timeMs() < 1000);
    QCOMPARE(rig.flight.quantity(Measure::AltitudeAboveHome).value(), 0.0);
    // 10 knots are 18.52 km/h, the speed from before the GPS went quiet.
    QVERIFY(rig.flight.quantity(Measure::GroundSpeed).value() > 18);
    QCOMPARE(rig.flight.quantity(Measure::Course).value(), 90.0);
    QVERIFY(!rig.flight.gpsFixCurrent(5000));
    // A new fix makes them count again.
    rig.feed(HomeFix + "01:101 09:0", 6000);
    QVERIFY(rig.flight.gpsFixCurrent(6100));
    // The step from 100 to 101 m is plausible, which shows that the zeros in between were not
    // taken as the previous altitude.
    QCOMPARE(altitude.value(), 101.0);
}

QTEST_GUILESS_MAIN(TestPlausibility)
#include "tst_Plausibility.moc"
