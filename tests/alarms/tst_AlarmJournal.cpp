// The journal beside a capture, cut short by a full disk or a size limit:
// the line that no longer fits names the system's reason, not "Unknown error".

#include "alarms/AlarmJournal.h"

#include "FileSizeLimit.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

class TestAlarmJournal : public QObject
{
    Q_OBJECT

private slots:
    void shortWriteGivesTheSystemText();
};

void TestAlarmJournal::shortWriteGivesTheSystemText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("flight.alarms.txt"));
    const QString line = QStringLiteral("12:03:15.120 Сигнал низкий: тревога, 44");
    QStringList report;
    FileSizeLimit::runInChild(
        [&] {
            AlarmJournal journal;
            QString error;
            if (!journal.setFileName(path, &error) || !journal.append(line, &error))
                return QStringList{QStringLiteral("first line not written: ") + error};
            // Room for half of the second line: its write goes part of the way.
            if (!FileSizeLimit::limitTo(line.toUtf8().size() + 1 + 10))
                return QStringList{QStringLiteral("limit not set")};
            if (journal.append(line, &error))
                return QStringList{QStringLiteral("second line written whole")};
            return QStringList{error};
        },
        report);
    QCOMPARE(report, QStringList{QStringLiteral("журнал тревог не записать: ") + path + QStringLiteral(": ") +
                                 QString::fromLocal8Bit(std::strerror(EFBIG))});
}

QTEST_GUILESS_MAIN(TestAlarmJournal)
#include "tst_AlarmJournal.moc"
