/*
 * Checks how a typed moment, given as seconds, minutes:seconds or hours:minutes:seconds, turns
 * into milliseconds, and which texts are refused.
 */
#include "report/ReportRange.h"

#include <QTest>

class TestReportRange : public QObject
{
    Q_OBJECT

private slots:
    void parsesMoments_data();
    void parsesMoments();
};

void TestReportRange::parsesMoments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms"); // -1: refused
    QTest::newRow("seconds") << "90" << qint64(90'000);
    QTest::newRow("seconds with a fraction") << "8.5" << qint64(8'500);
    QTest::newRow("minutes and seconds") << "1:30" << qint64(90'000);
    // 1 h is 3600 s, 2 min are 120 s, and 3.25 s more make 3723.25 s, or 3,723,250 ms.
    QTest::newRow("hours") << "1:02:03.25" << qint64(3'723'250);
    QTest::newRow("spaces around") << " 0:12 " << qint64(12'000);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("seconds past 59 after a colon") << "1:75" << qint64(-1);
    QTest::newRow("minutes past 59 after a colon") << "1:60:00" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("four parts") << "1:2:3:4" << qint64(-1);
    QTest::newRow("a fraction of minutes") << "1.5:00" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("words") << "start" << qint64(-1);
    QTest::newRow("not finite") << "inf" << qint64(-1);
}

void TestReportRange::parsesMoments()
{
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    const std::optional<qint64> moment = ReportRange::parseMoment(text);
    // A refused text gives no value, shown as -1. This cannot hide a real result, as negative
    // moments are refused, while 0 stays a valid one.
    QCOMPARE(moment.value_or(-1), ms);
}

QTEST_GUILESS_MAIN(TestReportRange)
#include "tst_ReportRange.moc"
