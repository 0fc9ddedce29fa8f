// The "Тревоги" page: settings kept and read back at the next start, values
// refused with the reason while the old one stays, corrupt settings, the test
// callout.

#include "app/alarms/AlarmsPage.h"
#include "TemporarySettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// In Qt, setText() does not emit editingFinished(), which comes from Return or from leaving the
// field, so the signal is sent by hand to make the page take the text. The pointer goes in
// unchecked from findChild(): a renamed control ends in a crash here, not in a failed comparison.
void type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

} // namespace

// Each test builds its own page over the shared m_stored and finds the controls by object name, so
// those names are part of what the tests rely on.
class TestAlarmsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keptForTheNextStart();
    void refusedValuesKeepTheOldOne_data();
    void refusedValuesKeepTheOldOne();
    void timeLeftMinutesKept();
    void corruptSettingsFallBackWithAJournalLine();
    void testButtonSaysACallout();

private:
    TemporarySettings m_stored;
};

void TestAlarmsPage::initTestCase()
{
    // In test mode QStandardPaths answers with separate directories, so a run cannot touch the
    // user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_stored.isValid());
}

void TestAlarmsPage::init()
{
    // QtTest calls init() before each data row too, so a value stored by one row cannot become the
    // "old" value of the next.
    m_stored.clear();
}

void TestAlarmsPage::keptForTheNextStart()
{
    {
        // The inner block destroys this page before the second one is built, so what the second
        // shows can come only through the settings.
        AlarmsPage page(m_stored.settings());
        QSignalSpy changed(&page, &AlarmsPage::settingsChanged);
        // A decimal comma is accepted: "3,6" is kept as the number 3.6 and comes back in the field
        // as "3.6".
        type(page.findChild<QLineEdit *>(QStringLiteral("alarmThreshold_cellLow")), QStringLiteral("3,6"));
        type(page.findChild<QLineEdit *>(QStringLiteral("alarmRepeat_telemetryLost")), QStringLiteral("5"));
        type(page.findChild<QLineEdit *>(QStringLiteral("alarmVoice_altitude")),
             QStringLiteral("Выше нельзя"));
        type(page.findChild<QLineEdit *>(QStringLiteral("alarmCapacity")), QStringLiteral("5000"));
        page.findChild<QCheckBox *>(QStringLiteral("alarmOn_distance"))->setChecked(true);
        page.setMuted(true);
        // One signal for each action: four edited lines, one check box and the mute. A change that
        // signals twice, or not at all, breaks the count.
        QCOMPARE(changed.count(), 6);
        const auto last = changed.last().at(0).value<AlarmSettings>();
        QCOMPARE(last.rule(AlarmId::CellLow).threshold, 3.6);
        QVERIFY(page.refusal().isEmpty());
    }
    // A second AppSettings opened on the same file name plays the restarted program.
    AppSettings nextStart(m_stored.fileName());
    AlarmsPage next(nextStart);
    const AlarmSettings &s = next.settings();
    QCOMPARE(s.rule(AlarmId::CellLow).threshold, 3.6);
    QCOMPARE(next.findChild<QLineEdit *>(QStringLiteral("alarmThreshold_cellLow"))->text(),
             QStringLiteral("3.6"));
    // The repeat is typed in seconds and kept in milliseconds: 5 becomes 5000.
    QCOMPARE(s.rule(AlarmId::TelemetryLost).repeatMs, qint64(5000));
    QCOMPARE(s.rule(AlarmId::Altitude).voiceText, QStringLiteral("Выше нельзя"));
    QCOMPARE(s.capacityMah, 5000.0);
    QVERIFY(s.rule(AlarmId::Distance).enabled);
    QVERIFY(next.findChild<QCheckBox *>(QStringLiteral("alarmOn_distance"))->isChecked());
    QVERIFY(s.muted);
    // The journal gets a line when a stored value cannot be read, so an empty one shows that the
    // page wrote only what it can read back.
    QVERIFY(next.journalText().isEmpty());
}

void TestAlarmsPage::refusedValuesKeepTheOldOne_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    // The default exactly as the field shows it. The rows start from cleared settings, so a
    // changed default has to be changed here as well.
    QTest::addColumn<QString>("old");
    QTest::newRow("not a number") << "alarmThreshold_cellLow"
                                  << "три"
                                  << "3.5";
    QTest::newRow("out of range") << "alarmThreshold_signalLow"
                                  << "300"
                                  << "45";
    QTest::newRow("negative repeat") << "alarmRepeat_signalLow"
                                     << "-1"
                                     << "15";
    QTest::newRow("fractional capacity") << "alarmCapacity"
                                         << "22.5"
                                         << "2200";
    // Only 0, a pack not known, is below the alarm's least.
    QTest::newRow("capacity below the least") << "alarmCapacity"
                                              << "30"
                                              << "2200";
    QTest::newRow("callout too often") << "calloutSeconds"
                                       << "1"
                                       << "30";
    QTest::newRow("minutes in words") << "timeLeftMinutes"
                                      << "пять"
                                      << "5 3 1";
}

// The minutes are kept the most first, whatever order they were typed in.
void TestAlarmsPage::timeLeftMinutesKept()
{
    {
        AlarmsPage page(m_stored.settings());
        QSignalSpy changed(&page, &AlarmsPage::settingsChanged);
        auto *minutes = page.findChild<QLineEdit *>(QStringLiteral("timeLeftMinutes"));
        type(minutes, QStringLiteral("1, 10"));
        // The field is rewritten to the kept form, without the comma and with the larger number
        // first: "1, 10" turns into "10 1".
        QCOMPARE(minutes->text(), QStringLiteral("10 1"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).value<AlarmSettings>().timeLeftMinutes, (QList<int>{10, 1}));
    }
    AppSettings nextStart(m_stored.fileName());
    AlarmsPage next(nextStart);
    QCOMPARE(next.settings().timeLeftMinutes, (QList<int>{10, 1}));
    QCOMPARE(next.findChild<QLineEdit *>(QStringLiteral("timeLeftMinutes"))->text(), QStringLiteral("10 1"));
}

// Types one bad value into a fresh page and checks that the field goes back, that nobody is told
// of a change, and that the refusal names both the typed and the kept value.
void TestAlarmsPage::refusedValuesKeepTheOldOne()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, old);
    AlarmsPage page(m_stored.settings());
    QSignalSpy changed(&page, &AlarmsPage::settingsChanged);
    auto *line = page.findChild<QLineEdit *>(edit);
    QCOMPARE(line->text(), old);
    type(line, typed);
    QCOMPARE(line->text(), old);
    QCOMPARE(changed.count(), 0);
    // By now the field shows the old value again, so the message is the one place where the user
    // still sees what was typed.
    QVERIFY2(page.refusal().contains(typed), qPrintable(page.refusal()));
    QVERIFY(page.refusal().contains(QStringLiteral("Оставлено прежнее значение ") + old));
    // A refused capacity must leave the key absent; writing the default in its place would fail
    // here too.
    QVERIFY(!m_stored.contains(QStringLiteral("alarms/capacityMah")));
}

void TestAlarmsPage::corruptSettingsFallBackWithAJournalLine()
{
    // One unreadable value next to a good one: "x9" falls back to 3.3 while 200 is still taken, so
    // the fallback works value by value and does not reset the whole set.
    m_stored.store(QStringLiteral("alarms/cellCritical/threshold"), QStringLiteral("x9"));
    m_stored.store(QStringLiteral("alarms/altitude/threshold"), 200);
    AlarmsPage page(m_stored.settings());
    QCOMPARE(page.settings().rule(AlarmId::CellCritical).threshold, 3.3);
    QCOMPARE(page.settings().rule(AlarmId::Altitude).threshold, 200.0);
    QCOMPARE(page.findChild<QLineEdit *>(QStringLiteral("alarmThreshold_cellCritical"))->text(),
             QStringLiteral("3.3"));
    const QString journal = page.journalText();
    QVERIFY2(
        journal.contains(QStringLiteral("настройки тревог не прочитались (alarms/cellCritical/threshold)")),
        qPrintable(journal));
    QVERIFY(journal.contains(QStringLiteral("взяты значения по умолчанию")));
}

void TestAlarmsPage::testButtonSaysACallout()
{
    AlarmsPage page(m_stored.settings());
    QSignalSpy test(&page, &AlarmsPage::testRequested);
    page.findChild<QPushButton *>(QStringLiteral("alarmTestButton"))->click();
    QCOMPARE(test.count(), 1);
    // The number is spelt out in words because the text is meant to be spoken.
    QCOMPARE(test.at(0).at(0).toString(),
             QStringLiteral("Проверка. Батарея: три и четыре десятых вольта на банку"));
    // The status comes from outside the page, which shows it unchanged.
    page.setVoiceStatus(QStringLiteral("Тревоги звучат так: системный сигнал."));
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("voiceStatus"))->text(),
             QStringLiteral("Тревоги звучат так: системный сигнал."));
}

QTEST_MAIN(TestAlarmsPage)
#include "tst_AlarmsPage.moc"
