/*
 * Checks SeriesStore as producers use it, directly and through SeriesSubscriber. A series is added
 * under an ID and gets an index, and samples can then be appended by either. The subscriber turns
 * link and hub frames into samples and creates the hub series it needs from the frames' record
 * IDs. Clearing drops the samples but keeps the series, so an index held by a caller stays valid.
 */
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
};

void TestSeriesStore::producersAppendByIndexOrId()
{
    SeriesStore store;
    const int volts =
        store.addSeries({SeriesIds::BatteryVoltage, QStringLiteral("Батарея"), QStringLiteral("В")});
    // Adding a known ID again returns the existing index and changes nothing: the unit stays as
    // first given, although this call passes an empty one.
    QCOMPARE(store.addSeries({SeriesIds::BatteryVoltage, QStringLiteral("другое"), QString()}), volts);
    QCOMPARE(store.series(volts).unit(), QStringLiteral("В"));
    QCOMPARE(store.count(), 1);

    // Read after the series is added, so that only the appends below count. Two succeed and three
    // are refused, hence the later check for an increase of 2.
    const quint64 before = store.revision();
    QVERIFY(store.append(volts, 1000, 12.5f));
    QVERIFY(store.append(SeriesIds::BatteryVoltage, 2000, 12.25f));
    QVERIFY(!store.append(QStringLiteral("nobody"), 3000, 1));
    // No series has index 7; an unknown index is refused like an unknown ID.
    QVERIFY(!store.append(7, 3000, 1));
    QVERIFY(!store.append(volts, 1500, 1)); // back in time
    QCOMPARE(store.revision(), before + 2);
    QCOMPARE(store.series(volts).size(), qint64(2));
    QCOMPARE(store.series(volts).valueAt(1), 12.25f);

    const int cell =
        store.addSeries({SeriesIds::LowestCell, QStringLiteral("Мин. банка"), QStringLiteral("В")});
    // 500 is earlier than the other series' samples but accepted, as time order is kept per
    // series. The store's first and last times then span both series.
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
    // The fields are A1, A2, uplink RSSI, downlink RSSI and the time, so one frame adds a sample
    // to four series.
    asSubscriber.linkFrame({120, 33, 98, 87, 1000});
    asSubscriber.linkFrame({121, 34, 40, 85, 1040});
    // Record ID, value and time. Frames with the same ID go to the same series, and the negative
    // value must keep its sign.
    asSubscriber.hubFrame({0x10, -1234, 1010});
    asSubscriber.hubFrame({0x31, 7, 1020});
    asSubscriber.hubFrame({0x10, 300, 1050});
    asSubscriber.hubFrame({0x32, 5, 1060}); // above the record IDs: not a raw series
    asSubscriber.hubFrame({0x3A, 5, 1070});

    const auto values = [&](const QString &id) {
        // An unknown ID gives -1. The loop tests the index before it touches the series, so such
        // an ID yields an empty list.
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
    // Four link series and two raw hub series; the two rejected record IDs have created none.
    QCOMPARE(store.count(), 6);
    QCOMPARE(store.series(store.indexOf(SeriesIds::UplinkRssi)).label(), QStringLiteral("RSSI модели"));
    QCOMPARE(store.series(store.indexOf(SeriesIds::hubRaw(0x10))).timeAt(1), qint64(1050));
}

void TestSeriesStore::clearKeepsSeriesAndTheirIndices()
{
    SeriesStore store;
    SeriesSubscriber subscriber(store);
    subscriber.hubFrame({0x10, 1, 1000});
    // Remembered before clearing, to check that the next frame finds the same series instead of
    // adding one.
    const int hub = store.indexOf(SeriesIds::hubRaw(0x10));
    store.clearSamples();
    QCOMPARE(store.sampleCount(), qint64(0));
    QVERIFY(!store.lastTimeMs());
    // A new connection's clock may start lower.
    subscriber.hubFrame({0x10, 2, 10});
    // The frame at time 10 would be refused as going back from 1000 if clearing had kept the last
    // time.
    QCOMPARE(store.indexOf(SeriesIds::hubRaw(0x10)), hub);
    QCOMPARE(store.series(hub).size(), qint64(1));
    QCOMPARE(store.series(hub).valueAt(0), 2.0f);
}

QTEST_GUILESS_MAIN(TestSeriesStore)
#include "tst_SeriesStore.moc"
