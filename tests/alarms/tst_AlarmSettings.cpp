// The alarm settings as saved and read back, what a pilot may type as a
// threshold, and saved settings that no longer read.

#include "alarms/AlarmSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Checks AlarmSettings from both sides a value can come from: a QSettings file and text typed by a
// pilot. One test sends changed settings through save() and load(), another feeds load() broken
// keys and expects defaults plus a list of the offending keys. The table-driven tests run the
// parse functions row by row, each row stating whether the input is taken. Capacity goes through
// load() and parseCapacity() with the same text, so the two cannot drift apart on what they
// accept. The ini files share one temporary folder under different names.
class TestAlarmSettings : public QObject
{
    Q_OBJECT

private slots:
    void savedAndReadBack();
    void corruptValuesFallBackToDefaults();
    // Qt Test pairs each _data slot with the slot of the same name without the suffix and runs
    // that slot once per row, so the two names must change together.
    void thresholdsTyped_data();
    void thresholdsTyped();
    void timeLeftMinutesTyped_data();
    void timeLeftMinutesTyped();
    void capacityStoredOrTyped_data();
    void capacityStoredOrTyped();

private:
    QTemporaryDir m_dir;
};

void TestAlarmSettings::savedAndReadBack()
{
    QSettings file(m_dir.filePath(QStringLiteral("saved.ini")), QSettings::IniFormat);
    AlarmSettings s;
    s.rule(AlarmId::CellLow).threshold = 3.6;
    s.rule(AlarmId::CellLow).repeatMs = 45000;
    s.rule(AlarmId::Distance).enabled = true;
    s.rule(AlarmId::TelemetryLost).voiceText = QStringLiteral("Нет связи");
    s.capacityMah = 5000;
    s.muted = true;
    s.calloutEnabled = true;
    s.calloutValue = AlarmSettings::CalloutValue::Altitude;
    // Already most first, the order parseMinutes() gives, so the list can be compared as it stands
    // after loading.
    s.timeLeftMinutes = {10, 2};
    s.save(file);
    // Puts the values in saved.ini before a second QSettings opens the same path.
    file.sync();

    QSettings again(m_dir.filePath(QStringLiteral("saved.ini")), QSettings::IniFormat);
    QStringList problems;
    const AlarmSettings read = AlarmSettings::load(again, &problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u' ')));
    // QCOMPARE on doubles allows a tiny relative difference, so the trip through ini text need not
    // be exact to the last bit.
    QCOMPARE(read.rule(AlarmId::CellLow).threshold, 3.6);
    QCOMPARE(read.rule(AlarmId::CellLow).repeatMs, qint64(45000));
    QVERIFY(read.rule(AlarmId::Distance).enabled);
    QCOMPARE(read.rule(AlarmId::TelemetryLost).voiceText, QStringLiteral("Нет связи"));
    QCOMPARE(read.capacityMah, 5000.0);
    QVERIFY(read.muted);
    QVERIFY(read.calloutEnabled);
    QCOMPARE(read.calloutValue, AlarmSettings::CalloutValue::Altitude);
    QCOMPARE(read.timeLeftMinutes, (QList<int>{10, 2}));
    // Hysteresis and debounce are not the pilot's to change; they stay as made.
    QCOMPARE(read.rule(AlarmId::CellLow).debounceMs, AlarmCatalog::defaultRule(AlarmId::CellLow).debounceMs);
}

void TestAlarmSettings::corruptValuesFallBackToDefaults()
{
    // The keys are set directly instead of through save(), which ties this test to their exact
    // spelling. Five are bad in different ways: not a number, out of range, not a boolean,
    // negative, and no such callout value. The sixth is good.
    QSettings file(m_dir.filePath(QStringLiteral("corrupt.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("alarms/cellLow/threshold"), QStringLiteral("abc"));
    file.setValue(QStringLiteral("alarms/signalLow/threshold"), 900);
    file.setValue(QStringLiteral("alarms/altitude/enabled"), QStringLiteral("maybe"));
    file.setValue(QStringLiteral("alarms/capacityMah"), -5);
    file.setValue(QStringLiteral("alarms/callout/value"), 17);
    file.setValue(QStringLiteral("alarms/cellCritical/threshold"), 3.2);
    QStringList problems;
    // No sync() is needed, as QSettings hands back values set on the same object.
    const AlarmSettings read = AlarmSettings::load(file, &problems);
    const AlarmSettings defaults;
    QCOMPARE(read.rule(AlarmId::CellLow).threshold, defaults.rule(AlarmId::CellLow).threshold);
    QCOMPARE(read.rule(AlarmId::SignalLow).threshold, defaults.rule(AlarmId::SignalLow).threshold);
    QCOMPARE(read.rule(AlarmId::Altitude).enabled, defaults.rule(AlarmId::Altitude).enabled);
    QCOMPARE(read.capacityMah, defaults.capacityMah);
    QCOMPARE(read.calloutValue, defaults.calloutValue);
    QCOMPARE(read.rule(AlarmId::CellCritical).threshold, 3.2); // the good one is kept
    // Sorted so that the order in which load() checks its keys doesn't matter. cellCritical must
    // be absent: one bad key neither condemns nor resets its neighbours.
    problems.sort();
    QCOMPARE(problems, (QStringList{"alarms/altitude/enabled", "alarms/callout/value", "alarms/capacityMah",
                                    "alarms/cellLow/threshold", "alarms/signalLow/threshold"}));
}

// Whole minutes in any order and with any gaps, kept the most first; anything else refused.
void TestAlarmSettings::timeLeftMinutesTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("minutes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("spaces") << "5 3 1" << QList<int>{5, 3, 1} << true;
    QTest::newRow("commas, any order") << "1, 10,3" << QList<int>{10, 3, 1} << true;
    QTest::newRow("twice") << "2 2" << QList<int>{2} << true;
    QTest::newRow("none") << "" << QList<int>{} << true;
    // One bad number refuses the whole list; the valid 5 is not kept by itself.
    QTest::newRow("zero") << "5 0" << QList<int>{} << false;
    QTest::newRow("above an hour") << "61" << QList<int>{} << false;
    QTest::newRow("fraction") << "2.5" << QList<int>{} << false;
}

void TestAlarmSettings::timeLeftMinutesTyped()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, minutes);
    QFETCH(bool, taken);
    QString error;
    const std::optional<QList<int>> read = AlarmSettings::parseMinutes(text, &error);
    QCOMPARE(read.has_value(), taken);
    // An error text must come with every refusal and never with a list that was taken.
    QCOMPARE(error.isEmpty(), taken);
    if (taken)
        QCOMPARE(*read, minutes);
}

// What the file may hold is what the pilot may type: 0 for a pack not
// known, else the alarm's range, whole.
void TestAlarmSettings::capacityStoredOrTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("not known") << "0" << true;
    QTest::newRow("the least") << "50" << true;
    QTest::newRow("the most") << "100000" << true;
    QTest::newRow("between 0 and the least") << "49" << false;
    QTest::newRow("above the most") << "100001" << false;
    QTest::newRow("negative") << "-1" << false;
}

void TestAlarmSettings::capacityStoredOrTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QSettings file(m_dir.filePath(QStringLiteral("capacity.ini")), QSettings::IniFormat);
    // Each row overwrites the same key in the same file, so nothing from the previous row is left
    // to read.
    file.setValue(QStringLiteral("alarms/capacityMah"), text);
    QStringList problems;
    const AlarmSettings read = AlarmSettings::load(file, &problems);
    // A refused capacity leaves the default: "49" is reported under its key and is not raised to
    // 50.
    QCOMPARE(read.capacityMah, taken ? text.toDouble() : AlarmSettings().capacityMah);
    QCOMPARE(problems, taken ? QStringList() : QStringList{"alarms/capacityMah"});

    QString error;
    const std::optional<int> typed = AlarmSettings::parseCapacity(text, &error);
    QCOMPARE(typed.has_value(), taken);
    if (taken)
        QCOMPARE(*typed, text.toInt());
    else
        QCOMPARE(error, QStringLiteral("«%1»: нужно целое число от 50 до 100000").arg(text));
}

void TestAlarmSettings::thresholdsTyped_data()
{
    // The alarm id travels as an int and is cast back to AlarmId in thresholdsTyped().
    QTest::addColumn<int>("alarm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected"); // NaN: refused
    const double refused = qQNaN();
    QTest::newRow("decimal point") << int(AlarmId::CellLow) << "3.45" << 3.45;
    QTest::newRow("decimal comma") << int(AlarmId::CellLow) << "3,45" << 3.45;
    QTest::newRow("spaces around") << int(AlarmId::Altitude) << " 150 " << 150.0;
    // With the next row this pins the upper bound as inclusive: 255 passes, 256 does not.
    QTest::newRow("range ends are allowed") << int(AlarmId::SignalLow) << "255" << 255.0;
    QTest::newRow("above range") << int(AlarmId::SignalLow) << "256" << refused;
    QTest::newRow("below range") << int(AlarmId::CellLow) << "0.5" << refused;
    QTest::newRow("not a number") << int(AlarmId::Altitude) << "сто" << refused;
    QTest::newRow("empty") << int(AlarmId::Altitude) << "" << refused;
    QTest::newRow("infinity") << int(AlarmId::Distance) << "inf" << refused;
}

void TestAlarmSettings::thresholdsTyped()
{
    QFETCH(int, alarm);
    QFETCH(QString, typed);
    QFETCH(double, expected);
    QString error;
    const std::optional<double> parsed = AlarmSettings::parseThreshold(AlarmId(alarm), typed, &error);
    // NaN compares unequal even to itself, so the refused rows have to be picked out with
    // qIsNaN().
    if (qIsNaN(expected)) {
        QVERIFY(!parsed);
        // The message must quote what was typed. contains() is true for any empty argument, so
        // empty input is checked by its pair of quotation marks instead.
        QVERIFY(error.contains(typed.isEmpty() ? QStringLiteral("«»") : typed));
    } else {
        QVERIFY(parsed);
        QCOMPARE(*parsed, expected);
    }
}

QTEST_GUILESS_MAIN(TestAlarmSettings)
#include "tst_AlarmSettings.moc"
