// Values in the journal and the bar: in their unit, never read as the
// threshold when just past it.

#include "alarms/AlarmCatalog.h"

#include <QTest>

// Table-driven: each row names an alarm, a value and the exact text expected for it.
class TestAlarmCatalog : public QObject
{
    Q_OBJECT

private slots:
    void valueTexts_data();
    void valueTexts();
};

void TestAlarmCatalog::valueTexts_data()
{
    // The alarm travels as an int and is cast back in valueTexts().
    QTest::addColumn<int>("alarm");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // An alarm for low values rounds down: to the nearest hundredth, 3.498 would show as 3.50, the
    // threshold.
    QTest::newRow("cell just under 3.5 V") << int(AlarmId::CellLow) << 3.498 << "3.49 В";
    QTest::newRow("cell exactly on a step") << int(AlarmId::CellLow) << 3.42 << "3.42 В";
    // An alarm for high values rounds up: 120.3 to the nearest metre would show the threshold,
    // 120.
    QTest::newRow("height just over 120 m") << int(AlarmId::Altitude) << 120.3 << "121 м";
    // Rounding up must not push a whole value on to 123.
    QTest::newRow("whole height stays") << int(AlarmId::Altitude) << 122.0 << "122 м";
    QTest::newRow("strength") << int(AlarmId::SignalLow) << 44.0 << "44";
    QTest::newRow("charge over 80 %") << int(AlarmId::ChargeUsed) << 80.2 << "81 %";
    QTest::newRow("pack voltage") << int(AlarmId::BatteryLow) << 10.4 << "10.40 В";
    QTest::newRow("satellites, a bare number") << int(AlarmId::FewSatellites) << 5.0 << "5";
}

void TestAlarmCatalog::valueTexts()
{
    QFETCH(int, alarm);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(AlarmCatalog::valueText(AlarmId(alarm), value), expected);
}

QTEST_GUILESS_MAIN(TestAlarmCatalog)
#include "tst_AlarmCatalog.moc"
