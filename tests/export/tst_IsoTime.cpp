// The export's own ISO 8601 writer against QDateTime's, over the calendar's
// corners and a sweep of a century and a half.

#include "export/IsoTime.h"

#include <QDateTime>
#include <QTest>

#include <limits>

// Checks IsoTime's text against Qt's ISO date with milliseconds, byte for byte. Chosen instants go
// through append into an empty QByteArray, and a sweep from 1970 to 2120 goes through write into a
// fixed buffer. The two ends of qint64 have fixed expected texts instead, and there the year and
// the time of day are compared without the month and day between them.
class TestIsoTime : public QObject
{
    Q_OBJECT

private slots:
    void writesWhatQDateTimeWrites_data()
    {
        QTest::addColumn<qint64>("utcMs");
        const auto ms = [](int y, int m, int d, int h, int min, int s, int z) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s, z), Qt::UTC).toMSecsSinceEpoch();
        };
        QTest::newRow("epoch") << qint64(0);
        // This is -1 ms, so a division that rounds toward zero would land in 1970.
        QTest::newRow("before the epoch") << ms(1969, 12, 31, 23, 59, 59, 999);
        QTest::newRow("leap day") << ms(2024, 2, 29, 12, 0, 0, 1);
        QTest::newRow("day after a century's lack of one") << ms(2100, 3, 1, 0, 0, 0, 0);
        QTest::newRow("leap year 2000") << ms(2000, 2, 29, 23, 59, 59, 999);
        // The added millisecond carries through every field, to 2027-01-01T00:00:00.000Z.
        QTest::newRow("new year") << ms(2026, 12, 31, 23, 59, 59, 999) + 1;
    }
    void writesWhatQDateTimeWrites()
    {
        QFETCH(qint64, utcMs);
        QByteArray text;
        IsoTime::append(text, utcMs);
        QCOMPARE(text, QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1());
    }

    // Past any clock: the year stops at four digits, the time of day stays exact.
    void rangeEnds_data()
    {
        QTest::addColumn<qint64>("utcMs");
        QTest::addColumn<QByteArray>("year");
        QTest::addColumn<QByteArray>("timeOfDay");
        // The count is negative here, so the time of day is what remains above the midnight before
        // it, not a mirrored negative remainder.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << QByteArray("0000-")
                                << QByteArray("T16:47:04.192Z");
        QTest::newRow("highest") << std::numeric_limits<qint64>::max() << QByteArray("9999-")
                                 << QByteArray("T07:12:55.807Z");
    }
    void rangeEnds()
    {
        QFETCH(qint64, utcMs);
        QFETCH(QByteArray, year);
        QFETCH(QByteArray, timeOfDay);
        QByteArray text;
        IsoTime::append(text, utcMs);
        QVERIFY2(text.startsWith(year) && text.endsWith(timeOfDay), text.constData());
    }

    void sweepMatchesQDateTime()
    {
        // With steps of about 11.6 days this gives 4734 instants.
        const qint64 end = QDateTime(QDate(2120, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // A prime step lands on every hour, minute and millisecond in turn.
        for (qint64 t = 0; t < end; t += 1'000'003'777) {
            char text[IsoTime::Size];
            IsoTime::write(t, text);
            const QByteArray expected =
                QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1();
            // The explicit length means that write needs to leave no terminating zero.
            QVERIFY2(QByteArray(text, IsoTime::Size) == expected, expected.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestIsoTime)
#include "tst_IsoTime.moc"
