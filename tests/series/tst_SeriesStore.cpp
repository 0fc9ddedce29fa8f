/*
 * Checks how a series store and its two producers behave together. SeriesSubscriber and
 * FlightSeries register their curves when they are built over a store, then append samples as link
 * and hub frames are handed to them. FlightSeries also works from a FlightState, which gets the
 * same frames first. Each test makes its own store, feeds it frames with hand-picked values and
 * times, then compares ids, order, times and values. Indices matter throughout: they follow the
 * order of registration and must survive clearing and late additions.
 */
#include "flight/FlightState.h"
#include "series/FlightSeries.h"
#include "series/SeriesIds.h"
#include "series/SeriesStore.h"
#include "series/SeriesSubscriber.h"

#include <QTest>

// Qt Test runs the private slots in the order declared here; the slot ending in _data supplies the
// rows for the slot of the same name without that ending.
class TestSeriesStore : public QObject
{
    Q_OBJECT

private slots:
    void producersAppendByIndexOrId();
    void subscriberFillsLinkAndRawHubSeries();
    void clearKeepsSeriesAndTheirIndices();
    void curvesKeepTheirNamesAndOrder();
    void controllerCurvesComeAfterTheOthers_data();
    void controllerCurvesComeAfterTheOthers();
    void recognisedBetaflightCellsReachTheirCurve();
};

namespace {

// Gives one "id|label|unit" string per series in index order, so comparing two lists catches a
// moved curve as well as a renamed one.
QStringList curveNames(const SeriesStore &store)
{
    QStringList names;
    for (int i = 0; i < store.count(); ++i) {
        const Series &s = store.series(i);
        names << s.id() + u'|' + s.label() + u'|' + s.unit();
    }
    return names;
}

// An unknown id and a known series without samples both give an empty list; a test that must tell
// them apart has to check the index or the names as well.
QList<QPair<qint64, float>> samples(const SeriesStore &store, const QString &id)
{
    QList<QPair<qint64, float>> out;
    const int index = store.indexOf(id);
    if (index < 0)
        return out;
    const Series &s = store.series(index);
    for (qint64 i = 0; i < s.size(); ++i)
        out.append({s.timeAt(i), s.valueAt(i)});
    return out;
}

} // namespace

void TestSeriesStore::producersAppendByIndexOrId()
{
    SeriesStore store;
    const int volts =
        store.addSeries({SeriesIds::BatteryVoltage, QStringLiteral("Батарея"), QStringLiteral("В")});
    // Adding an id that is already there returns the first index and keeps the first description:
    // the unit below is still the original, not the empty one passed here.
    QCOMPARE(store.addSeries({SeriesIds::BatteryVoltage, QStringLiteral("другое"), QString()}), volts);
    QCOMPARE(store.series(volts).unit(), QStringLiteral("В"));
    QCOMPARE(store.count(), 1);

    const quint64 before = store.revision();
    QVERIFY(store.append(volts, 1000, 12.5f));
    QVERIFY(store.append(SeriesIds::BatteryVoltage, 2000, 12.25f));
    QVERIFY(!store.append(QStringLiteral("nobody"), 3000, 1));
    // Index 0 is the one series here, so 7 is out of range; a bad index is refused with false,
    // just like an unknown id above.
    QVERIFY(!store.append(7, 3000, 1));
    QVERIFY(!store.append(volts, 1500, 1)); // back in time
    // The revision moves only for accepted samples: of the five appends above, two succeed and
    // three are refused, so it grows by 2.
    QCOMPARE(store.revision(), before + 2);
    QCOMPARE(store.series(volts).size(), qint64(2));
    QCOMPARE(store.series(volts).valueAt(1), 12.25f);

    const int cell =
        store.addSeries({SeriesIds::LowestCell, QStringLiteral("Мин. банка"), QStringLiteral("В")});
    // 500 is earlier than the samples at 1000 and 2000, yet it is accepted, because time order is
    // kept per series. The store's range spans both series: first 500, last 2000, with 2 + 1 = 3
    // samples.
    store.append(cell, 500, 4.1f);
    QCOMPARE(store.firstTimeMs(), std::optional<qint64>(500));
    QCOMPARE(store.lastTimeMs(), std::optional<qint64>(2000));
    QCOMPARE(store.sampleCount(), qint64(3));
}

void TestSeriesStore::subscriberFillsLinkAndRawHubSeries()
{
    SeriesStore store;
    SeriesSubscriber subscriber(store);
    TelemetrySubscriber &asSubscriber = subscriber;
    // The fields are A1, A2, uplink, downlink and time, so this frame puts 120, 33, 98 and 87 into
    // four series at 1000 ms.
    asSubscriber.linkFrame({120, 33, 98, 87, 1000});
    asSubscriber.linkFrame({121, 34, 40, 85, 1040});
    asSubscriber.hubFrame({0x10, -1234, 1010});
    asSubscriber.hubFrame({0x31, 7, 1020});
    asSubscriber.hubFrame({0x10, 300, 1050});
    asSubscriber.hubFrame({0x32, 5, 1060}); // above the record IDs: not a raw series
    asSubscriber.hubFrame({0x3A, 5, 1070});

    const auto values = [&](const QString &id) {
        const int index = store.indexOf(id);
        QList<float> list;
        // The index is tested in the loop condition, so series() isn't called with -1 for an
        // unknown id and the list stays empty.
        for (qint64 i = 0; index >= 0 && i < store.series(index).size(); ++i)
            list.append(store.series(index).valueAt(i));
        return list;
    };
    QCOMPARE(values(SeriesIds::UplinkRssi), (QList<float>{98, 40}));
    QCOMPARE(values(SeriesIds::DownlinkRssi), (QList<float>{87, 85}));
    QCOMPARE(values(SeriesIds::A1), (QList<float>{120, 121}));
    QCOMPARE(values(SeriesIds::A2), (QList<float>{33, 34}));
    QCOMPARE(values(SeriesIds::hubRaw(0x10)), (QList<float>{-1234, 300}));
    QCOMPARE(values(SeriesIds::hubRaw(0x31)), (QList<float>{7}));
    QCOMPARE(store.indexOf(SeriesIds::hubRaw(0x32)), -1);
    QCOMPARE(store.indexOf(SeriesIds::hubRaw(0x3A)), -1);
    // Four link series, there from construction, plus one raw series for each of the two accepted
    // hub ids, 0x10 and 0x31. The second 0x10 frame reuses its series.
    QCOMPARE(store.count(), 6);
    QCOMPARE(store.series(store.indexOf(SeriesIds::UplinkRssi)).label(), QStringLiteral("RSSI модели"));
    QCOMPARE(store.series(store.indexOf(SeriesIds::hubRaw(0x10))).timeAt(1), qint64(1050));
}

void TestSeriesStore::clearKeepsSeriesAndTheirIndices()
{
    SeriesStore store;
    SeriesSubscriber subscriber(store);
    subscriber.hubFrame({0x10, 1, 1000});
    // Taken before clearing, so that it can be compared with the index the same subscriber fills
    // afterwards.
    const int hub = store.indexOf(SeriesIds::hubRaw(0x10));
    store.clearSamples();
    QCOMPARE(store.sampleCount(), qint64(0));
    QVERIFY(!store.lastTimeMs());
    // A new connection's clock may start lower.
    subscriber.hubFrame({0x10, 2, 10});
    QCOMPARE(store.indexOf(SeriesIds::hubRaw(0x10)), hub);
    // Had the old last time of 1000 outlived the clearing, the sample at 10 would have been
    // refused as going back in time, and the size would be 0.
    QCOMPARE(store.series(hub).size(), qint64(1));
    QCOMPARE(store.series(hub).valueAt(0), 2.0f);
}

// The plots page lists the curves in store order and picks its defaults by
// SeriesIds: both are fixed, whatever the catalog they are named from.
void TestSeriesStore::curvesKeepTheirNamesAndOrder()
{
    SeriesStore store;
    // The order of construction sets the order of the curves: building FlightSeries before the
    // subscriber would put the link curves last and fail the comparison.
    SeriesSubscriber link(store);
    FlightState flight;
    FlightSeries series(flight, store);
    QStringList names;
    for (int i = 0; i < store.count(); ++i) {
        const Series &s = store.series(i);
        names << s.id() + u'|' + s.label() + u'|' + s.unit();
    }
    const QStringList expected{
        QStringLiteral("link.uplinkRssi|RSSI модели|"),
        QStringLiteral("link.downlinkRssi|RSSI телеметрии|"),
        QStringLiteral("link.a1|A1|"),
        QStringLiteral("link.a2|A2|"),
        QStringLiteral("flight.batteryVoltage|Батарея|В"),
        QStringLiteral("flight.current|Ток|А"),
        QStringLiteral("flight.altitude|Высота|м"),
        QStringLiteral("flight.baroAltitude|Высота по барометру|м"),
        QStringLiteral("flight.verticalSpeed|Вертикальная скорость|м/с"),
        QStringLiteral("flight.gpsAltitude|Высота GPS|м"),
        QStringLiteral("flight.altitudeAboveHome|Высота над домом|м"),
        QStringLiteral("flight.groundSpeed|Скорость|км/ч"),
        QStringLiteral("flight.course|Курс|°"),
        QStringLiteral("flight.distanceToHome|Расстояние до дома|м"),
        QStringLiteral("flight.bearingFromHome|Направление от дома|°"),
        QStringLiteral("flight.temperature1|Температура 1|°C"),
        QStringLiteral("flight.temperature2|Температура 2|°C"),
        QStringLiteral("flight.rpm|Обороты|об/мин"),
        QStringLiteral("flight.fuel|Топливо|%"),
        QStringLiteral("flight.accelX|Ускорение X|g"),
        QStringLiteral("flight.accelY|Ускорение Y|g"),
        QStringLiteral("flight.accelZ|Ускорение Z|g"),
        QStringLiteral("flight.lowestCell|Мин. банка|В"),
        QStringLiteral("flight.cellSum|Сумма банок|В"),
        QStringLiteral("flight.consumed|Израсходовано|мА·ч"),
    };
    QCOMPARE(names, expected);
    // The list above spells the ids as literals; this loop ties the SeriesIds constants to them,
    // so changing a constant alone is caught too.
    for (const QString &id : {SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi, SeriesIds::A1, SeriesIds::A2,
                              SeriesIds::BatteryVoltage, SeriesIds::LowestCell, SeriesIds::Altitude,
                              SeriesIds::GroundSpeed})
        QVERIFY2(store.indexOf(id) >= 0, qPrintable(id));
}

void TestSeriesStore::controllerCurvesComeAfterTheOthers_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<bool>("controller");
    QTest::newRow("iNav chosen") << int(Sender::INav) << true;
    QTest::newRow("FrSky sensors chosen") << int(Sender::FrSkySensors) << false;
    QTest::newRow("auto without evidence") << int(Sender::Auto) << false;
}

// A controller's satellites, DOP and flight mode come as curves of their
// own after the curves every sender has, which keep their places; the mode
// is a state, so its curve holds the old number up to a change.
void TestSeriesStore::controllerCurvesComeAfterTheOthers()
{
    QFETCH(int, sender);
    QFETCH(bool, controller);
    SeriesStore store;
    SeriesSubscriber link(store);
    FlightState flight;
    flight.setSender(Sender(sender));
    FlightSeries series(flight, store);
    // Taken after construction but before the first frame: even with iNav chosen beforehand, the
    // controller curves are not there yet and join when frames arrive.
    const QStringList before = curveNames(store);

    // iNav: Temp1 5 armed + 10 angle + 200 altitude hold (+1000 return home);
    // Temp2 12 satellites, HDOP grade 9, fix, home (frsky.c 075b3fbf).
    const auto hub = [&](int id, int value, qint64 t) {
        const HubFrameSample sample{id, qint16(value), t};
        // The flight must take the frame first, as the series is built on it and would otherwise
        // work from the state before this frame.
        flight.hubFrame(sample);
        series.hubFrame(sample);
    };
    hub(0x02, 215, 1000);
    hub(0x05, 3912, 1000);
    hub(0x02, 215, 2000);
    hub(0x02, 1215, 3000);
    hub(0x05, 3605, 3000);
    hub(0x02, 215, 10000); // after a gap: no held number across it

    if (!controller) {
        QCOMPARE(curveNames(store), before);
        return;
    }
    const QStringList added{QStringLiteral("flight.flightMode|Режим полёта (номер)|"),
                            QStringLiteral("flight.satellites|Спутники|"),
                            QStringLiteral("flight.dop|Точность GPS (DOP)|")};
    QCOMPARE(curveNames(store), before + added);
    using Samples = QList<QPair<qint64, float>>;
    // At 3000 the mode changes, so the old 215 is written once more at that time before 1215,
    // which draws a vertical step instead of a slope. At 10000, 7 seconds later, the mode changes
    // again but no held 1215 is written.
    QCOMPARE(samples(store, QStringLiteral("flight.flightMode")),
             (Samples{{1000, 215}, {2000, 215}, {3000, 215}, {3000, 1215}, {10000, 215}}));
    QCOMPARE(samples(store, QStringLiteral("flight.satellites")), (Samples{{1000, 12}, {3000, 5}}));
    // From 3912 the last two digits give 12 satellites and the hundreds digit grade 9, a DOP of
    // 1.0; from 3605 come 5 satellites and grade 6, a DOP of 2.5.
    QCOMPARE(samples(store, QStringLiteral("flight.dop")), (Samples{{1000, 1.0f}, {3000, 2.5f}}));
}

// Recognised only after the curves were made, Betaflight's cells come from the
// pack over the count its cell frames' indices show, not from those frames.
void TestSeriesStore::recognisedBetaflightCellsReachTheirCurve()
{
    SeriesStore store;
    FlightState flight;
    FlightSeries series(flight, store);
    const auto hub = [&](int id, int value, qint64 t) {
        const HubFrameSample sample{id, qint16(value), t};
        flight.hubFrame(sample);
        series.hubFrame(sample);
    };
    // Whole-g acceleration is Betaflight's evidence (frsky_hub.c 301d01ab).
    for (int i = 0; i < 40; ++i)
        hub(0x26, 1000, 100 + i * 10);
    QCOMPARE(flight.sender().sender(), Sender::Betaflight);
    // 0x3A/0x3B: (8 × 100 + 0 × 10) / 50 = 16 V; cells indexed 0-3, then 0 again.
    qint64 t = 1000;
    for (const int index : {0, 1, 2, 3, 0}) {
        hub(0x3A, 8, t);
        hub(0x3B, 0, t);
        // The index sits above the low four bits and the other bits stay zero, so these frames
        // carry the numbering but no voltage that could yield the expected 4 V.
        hub(0x06, index << 4, t);
        t += 1000;
    }
    const QList<QPair<qint64, float>> cells = samples(store, QStringLiteral("flight.lowestCell"));
    // Must come before back(), which is undefined on an empty list; a failed QVERIFY leaves the
    // test here.
    QVERIFY(!cells.isEmpty());
    // The fifth round, at 1000 + 4 × 1000 = 5000 ms, repeats index 0 after 0-3, which shows four
    // cells: 16 V / 4 = 4.0 V. Only the last sample is checked, since the count is not complete in
    // the earlier rounds.
    QCOMPARE(cells.back(), (QPair<qint64, float>{5000, 4.0f}));
}

// Runs on a core application without a GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSeriesStore)
#include "tst_SeriesStore.moc"
