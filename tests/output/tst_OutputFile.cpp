#include "output/OutputFile.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const QDateTime Now(QDate(2026, 12, 15), QTime(17, 45, 1));

using TestFiles::readFile;
using TestFiles::writeFile;

QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void createsAnEmptyFileAndAppendsEachTextAtOnce();
    void keepsANonEmptyFileUnderATimestampedName();
    void replacesAnEmptyFile();
    void leavesAFileItCannotKeep();
    void logsWhatCannotBeCreated_data();
    void logsWhatCannotBeCreated();
    void emptyNameCreatesNothing();
    void writeFailureIsLoggedOncePerConnection();
    void isSameFileGoesByIdentity_data();
    void isSameFileGoesByIdentity();
};

void TestOutputFile::createsAnEmptyFileAndAppendsEachTextAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    OutputFile output;

    QCOMPARE(output.start(path, Now), QStringList());
    QVERIFY(output.isOpen());
    QCOMPARE(readFile(path), QByteArray());

    QCOMPARE(output.append(QStringLiteral("1;")), QString());
    // No buffer of our own: the text is in the file as soon as append returns.
    QCOMPARE(readFile(path), QByteArray("1\0;\0", 4));
    QCOMPARE(output.append(QStringLiteral("2;")), QString());
    QCOMPARE(readFile(path), QByteArray("1\0;\0"
                                        "2\0;\0",
                                        8));
}

void TestOutputFile::keepsANonEmptyFileUnderATimestampedName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    const QString kept = dir.filePath("telemetry_2026-12-15_17-45-01.csv");
    const QString keptSecond = dir.filePath("telemetry_2026-12-15_17-45-01_2.csv");
    writeFile(path, "first flight");
    OutputFile output;

    QCOMPARE(output.start(path, Now),
             QStringList{QStringLiteral("прежний файл телеметрии сохранён как ") + kept});
    QVERIFY(output.isOpen());
    QCOMPARE(readFile(kept), QByteArray("first flight"));
    QCOMPARE(readFile(path), QByteArray());

    // A second reconnection within the same second must not overwrite the first kept file.
    output.append(QStringLiteral("x"));
    QCOMPARE(output.start(path, Now),
             QStringList{QStringLiteral("прежний файл телеметрии сохранён как ") + keptSecond});
    QCOMPARE(readFile(kept), QByteArray("first flight"));
    QCOMPARE(readFile(keptSecond), QByteArray("x\0", 2));
    QCOMPARE(entries(dir), (QStringList{"telemetry.csv", "telemetry_2026-12-15_17-45-01.csv",
                                        "telemetry_2026-12-15_17-45-01_2.csv"}));
}

void TestOutputFile::replacesAnEmptyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    writeFile(path, QByteArray());
    OutputFile output;

    QCOMPARE(output.start(path, Now), QStringList());
    QVERIFY(output.isOpen());
    QCOMPARE(entries(dir), QStringList{"telemetry.csv"});
}

void TestOutputFile::leavesAFileItCannotKeep()
{
    // The timestamp pushes the kept name past the file system's name limit,
    // a failure that root cannot override either.
    QTemporaryDir dir;
    const QString name = QString(240, QLatin1Char('t')) + QStringLiteral(".csv");
    const QString path = dir.filePath(name);
    writeFile(path, "flight");
    OutputFile output;

    const QStringList log = output.start(path, Now);
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].startsWith(QStringLiteral("не удалось сохранить прежний файл телеметрии ") + path),
             qPrintable(log[0]));
    QVERIFY2(log[0].contains(systemText(ENAMETOOLONG)), qPrintable(log[0]));
    QVERIFY(!output.isOpen());
    QCOMPARE(readFile(path), QByteArray("flight"));
    QCOMPARE(entries(dir), QStringList{name});

    QCOMPARE(output.append(QStringLiteral("lost")), QString());
    QCOMPARE(readFile(path), QByteArray("flight"));
}

void TestOutputFile::logsWhatCannotBeCreated_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::addColumn<int>("error");
    QTest::newRow("a folder") << QStringLiteral("folder") << EISDIR;
    QTest::newRow("parent is a regular file") << QStringLiteral("plain/telemetry.csv") << ENOTDIR;
}

void TestOutputFile::logsWhatCannotBeCreated()
{
    QFETCH(QString, relativeName);
    QFETCH(int, error);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    writeFile(dir.filePath("plain"), "x");
    const QString path = dir.filePath(relativeName);
    OutputFile output;

    const QStringList log = output.start(path, Now);
    QCOMPARE(log, QStringList{QStringLiteral("не удалось создать файл телеметрии ") + path +
                              QStringLiteral(": ") + systemText(error)});
    QVERIFY(!output.isOpen());
    QCOMPARE(readFile(dir.filePath("plain")), QByteArray("x"));
}

void TestOutputFile::emptyNameCreatesNothing()
{
    QTemporaryDir dir;
    OutputFile output;
    QVERIFY(output.start(dir.filePath("telemetry.csv"), Now).isEmpty());
    QVERIFY(output.isOpen());

    // A connection with an empty name closes the earlier file and opens none.
    QCOMPARE(output.start(QString(), Now), QStringList());
    QVERIFY(!output.isOpen());
    QCOMPARE(output.append(QStringLiteral("x")), QString());
    QCOMPARE(readFile(dir.filePath("telemetry.csv")), QByteArray());
}

void TestOutputFile::writeFailureIsLoggedOncePerConnection()
{
    // /dev/full fails every write the way a full disk does.
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    const QString path = QStringLiteral("/dev/full");
    const QString failure =
        QStringLiteral("ошибка записи в файл телеметрии ") + path + QStringLiteral(": ") + systemText(ENOSPC);
    OutputFile output;

    QCOMPARE(output.start(path, Now), QStringList());
    QVERIFY(output.isOpen());
    QCOMPARE(output.append(QStringLiteral("1;")), failure);
    QCOMPARE(output.append(QStringLiteral("2;")), QString());

    output.start(path, Now);
    QCOMPARE(output.append(QStringLiteral("3;")), failure);
}

void TestOutputFile::isSameFileGoesByIdentity_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::addColumn<bool>("same");
    QTest::newRow("same name") << QStringLiteral("telemetry.csv") << true;
    QTest::newRow("other spelling") << QStringLiteral("sub/../telemetry.csv") << true;
    QTest::newRow("symbolic link") << QStringLiteral("symlink.csv") << true;
    QTest::newRow("hard link") << QStringLiteral("hardlink.csv") << true;
    QTest::newRow("copy") << QStringLiteral("copy.csv") << false;
    QTest::newRow("missing") << QStringLiteral("missing.csv") << false;
}

void TestOutputFile::isSameFileGoesByIdentity()
{
    QFETCH(QString, relativeName);
    QFETCH(bool, same);
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    OutputFile output;
    output.start(path, Now);
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(QFile::link(path, dir.filePath("symlink.csv")));
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(dir.filePath("hardlink.csv")).constData()),
             0);
    QVERIFY(QFile::copy(path, dir.filePath("copy.csv")));

    QCOMPARE(output.isSameFile(dir.filePath(relativeName)), same);
    output.close();
    QVERIFY(!output.isSameFile(path));
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_OutputFile.moc"
