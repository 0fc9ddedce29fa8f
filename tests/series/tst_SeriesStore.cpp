#include "flight/FlightState.h"
#include "series/FlightSeries.h"
#include "series/SeriesIds.h"
#include "series/SeriesStore.h"
#include "series/SeriesSubscriber.h"

#include <QTest>

class TestSeriesStore : public QObject
{
    Q_OBJECT

private slots:
    void producersAppendByIndexOrId();
    void subscriberFillsLinkAndRawHubSeries();
    void clearKeepsSeriesAndTheirIndices();
    void curvesKeepTheirNamesAndOrder();
};

void TestSeriesStore::producersAppendByIndexOrId()
{
    SeriesStore store;
    const int volts =
        store.addSeries({SeriesIds::BatteryVoltage, QStringLiteral("Батарея"), QStringLiteral("В")});
    QCOMPARE(store.addSeries({SeriesIds::BatteryVoltage, QStringLiteral("другое"), QString()}), volts);
    QCOMPARE(store.series(volts).unit(), QStringLiteral("В"));
    QCOMPARE(store.count(), 1);

    const quint64 before = store.revision();
    QVERIFY(store.append(volts, 1000, 12.5f));
    QVERIFY(store.append(SeriesIds::BatteryVoltage, 2000, 12.25f));
    QVERIFY(!store.append(QStringLiteral("nobody"), 3000, 1));
    QVERIFY(!store.append(7, 3000, 1));
    QVERIFY(!store.append(volts, 1500, 1)); // back in time
    QCOMPARE(store.revision(), before + 2);
    QCOMPARE(store.series(volts).size(), qint64(2));
    QCOMPARE(store.series(volts).valueAt(1), 12.25f);

    const int cell =
        store.addSeries({SeriesIds::LowestCell, QStringLiteral("Мин. банка"), QStringLiteral("В")});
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
    QCOMPARE(store.count(), 6);
    QCOMPARE(store.series(store.indexOf(SeriesIds::UplinkRssi)).label(), QStringLiteral("RSSI модели"));
    QCOMPARE(store.series(store.indexOf(SeriesIds::hubRaw(0x10))).timeAt(1), qint64(1050));
}

void TestSeriesStore::clearKeepsSeriesAndTheirIndices()
{
    SeriesStore store;
    SeriesSubscriber subscriber(store);
    subscriber.hubFrame({0x10, 1, 1000});
    const int hub = store.indexOf(SeriesIds::hubRaw(0x10));
    store.clearSamples();
    QCOMPARE(store.sampleCount(), qint64(0));
    QVERIFY(!store.lastTimeMs());
    // A new connection's clock may start lower.
    subscriber.hubFrame({0x10, 2, 10});
    QCOMPARE(store.indexOf(SeriesIds::hubRaw(0x10)), hub);
    QCOMPARE(store.series(hub).size(), qint64(1));
    QCOMPARE(store.series(hub).valueAt(0), 2.0f);
}

// The plots page lists the curves in store order and picks its defaults by
// SeriesIds: both are fixed, whatever the catalog they are named from.
void TestSeriesStore::curvesKeepTheirNamesAndOrder()
{
    SeriesStore store;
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
    for (const QString &id : {SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi, SeriesIds::A1, SeriesIds::A2,
                              SeriesIds::BatteryVoltage, SeriesIds::LowestCell, SeriesIds::Altitude,
                              SeriesIds::GroundSpeed})
        QVERIFY2(store.indexOf(id) >= 0, qPrintable(id));
}

QTEST_GUILESS_MAIN(TestSeriesStore)
#include "tst_SeriesStore.moc"
