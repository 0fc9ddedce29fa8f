// The periodic callout: off by default, said at its interval while its value
// is fresh, in words.

#include "alarms/PeriodicCallout.h"
#include "flight/FlightState.h"

#include <QTest>

class TestPeriodicCallout : public QObject
{
    Q_OBJECT

private slots:
    void saidAtItsIntervalWhileFresh();
    void words_data();
    void words();
};

void TestPeriodicCallout::saidAtItsIntervalWhileFresh()
{
    FlightState flight;
    // FAS voltage: whole 0x3A, tenths 0x3B; ×210/110 gives 12.4 V from 6.5.
    const auto voltage = [&](qint64 t) {
        flight.hubFrame({0x3A, 6, t});
        flight.hubFrame({0x3B, 5, t + 5});
    };
    AlarmSettings settings;
    PeriodicCallout callout;
    voltage(0);
    QVERIFY(callout.due(settings, flight, 100).isEmpty()); // off by default

    settings.calloutEnabled = true;
    settings.calloutSeconds = 30;
    QStringList said;
    for (qint64 t = 100; t <= 70000; t += 50) {
        if (t % 1000 == 0 && t < 40000)
            voltage(t);
        const QString text = callout.due(settings, flight, t);
        if (!text.isEmpty())
            said << QStringLiteral("%1 %2").arg(t).arg(text);
    }
    // Every 30 s from the first look; nothing once the value went stale at 42 s.
    QCOMPARE(said, (QStringList{"100 Батарея двенадцать и четыре десятых вольта",
                                "30100 Батарея двенадцать и четыре десятых вольта"}));
}

void TestPeriodicCallout::words_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cell") << int(AlarmSettings::CalloutValue::LowestCell) << 3.71
                          << "Банка три и семь десятых вольта";
    QTest::newRow("height") << int(AlarmSettings::CalloutValue::Altitude) << 87.4
                            << "Высота восемьдесят семь метров";
    QTest::newRow("distance") << int(AlarmSettings::CalloutValue::Distance) << 1502.0
                              << "Удаление одна тысяча пятьсот два метра";
}

void TestPeriodicCallout::words()
{
    QFETCH(int, value);
    QFETCH(double, number);
    QFETCH(QString, expected);
    QCOMPARE(PeriodicCallout::text(AlarmSettings::CalloutValue(value), number), expected);
}

QTEST_GUILESS_MAIN(TestPeriodicCallout)
#include "tst_PeriodicCallout.moc"
