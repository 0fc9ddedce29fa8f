/*
 * Runs the telemetry file writer against real files and checks the bytes on disk, the counters and
 * the lines it returns for the log. start() keeps a non-empty older file under another name and
 * opens a new one, append() takes texts that land in it as UTF-16, and an empty string or list
 * means there is nothing to log. Failures are real ones: names that cannot be created, /dev/full,
 * and a file-size limit set in a child run. After a failure, writing is retried only when an
 * interval has passed; the time is an argument of append() and flush(), so the tests step through
 * it without waiting.
 */
#include "output/OutputFile.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <numeric>

namespace {

// A fixed time makes the names of kept files predictable: this one gives the stamp
// 2026-12-15_17-45-01.
const QDateTime Now(QDate(2026, 12, 15), QTime(17, 45, 1));

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

// Call this after the last write to the file, since a write sets the time anew. ReadWrite leaves
// the content alone, where WriteOnly would empty the file.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

// Sorted by name, so that the result can be compared as a list. The System flag adds broken links
// and special files, which would otherwise go unnoticed.
QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// The wording is taken from the C library, so that the expected lines match whatever text the
// platform has for the error.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The path is joined with + and not put in by arg(), so a percent sign in it could not be mistaken
// for a placeholder.
QString failureLine(const QString &path, int error)
{
    return QStringLiteral("ошибка записи в файл телеметрии ") + path + QStringLiteral(": ") +
           systemText(error);
}

// Numbered records of one length, so that a whole number of them has a known size.
QString record(int number)
{
    // Padding to four digits keeps the length the same for numbers up to 9999: 4 digits, the
    // semicolon, 10 letters and the line break make 17 characters.
    return QStringLiteral("%1;телеметрия\r\n").arg(number, 4, 10, QLatin1Char('0'));
}
// 17 characters of two bytes each are 34 bytes; the limits in the tests below are counted in this
// unit.
const qint64 RecordBytes = record(0).size() * 2;

QByteArray recordBytes(const QList<int> &numbers)
{
    QString text;
    for (const int number : numbers)
        text += record(number);
    // The text's memory is copied as it lies, so the file is expected to hold UTF-16 in the
    // machine's own byte order, with no byte order mark in front.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// What a status indicator would show, in one comparable line.
QString status(const OutputFile &output)
{
    // Giving all the strings to one arg() call replaces the placeholders in a single pass, so a
    // percent sign in the failure reason stays as it is.
    return QStringLiteral("written %1, %2 bytes, %3 \"%4\", missed %5 of %6")
        .arg(QString::number(output.recordsWritten()), QString::number(output.fileSize()),
             output.isFailing() ? QStringLiteral("failing") : QStringLiteral("writing"),
             output.failureReason(), QString::number(output.recordsMissedInStreak()),
             QString::number(output.recordsMissed()));
}

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void createsAnEmptyFileAndAppendsEachTextAtOnce();
    void keepsANonEmptyFileUnderATimestampedName();
    void keptFileIsStampedWithItsOwnConnection();
    void replacesAnEmptyFile();
    void leavesAFileItCannotKeep();
    void logsWhatCannotBeCreated_data();
    void logsWhatCannotBeCreated();
    void emptyNameCreatesNothing();
    void writeFailureIsLoggedOncePerConnection();
    void fileSizeLimitCutsBackCountsAndResumes();
    void resumedFileHoldsNoTornLine_data();
    void resumedFileHoldsNoTornLine();
    void isSameFileGoesByIdentity_data();
    void isSameFileGoesByIdentity();
    void bufferedTextsReachTheFileTogether();
    void bufferedFailureKeepsTheWholeTextsThatFit_data();
    void bufferedFailureKeepsTheWholeTextsThatFit();
    void bufferedWritesToAFullDevice();
};

void TestOutputFile::createsAnEmptyFileAndAppendsEachTextAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    OutputFile output;

    QCOMPARE(output.start(path, Now), QStringList());
    QVERIFY(output.isOpen());
    // An empty result proves that the file exists already, before any text: readFile() gives a
    // marker text for a file it cannot open.
    QCOMPARE(readFile(path), QByteArray());

    QCOMPARE(output.append(QStringLiteral("1;")), QString());
    // No buffer of our own: the text is in the file as soon as append returns.
    QCOMPARE(readFile(path), QByteArray("1\0;\0", 4));
    QCOMPARE(output.append(QStringLiteral("2;")), QString());
    // The literal is split because \0 followed directly by 2 would be read as the octal escape
    // \02. The length is given because the constructor would otherwise stop at the first zero
    // byte.
    QCOMPARE(readFile(path), QByteArray("1\0;\0"
                                        "2\0;\0",
                                        8));
}

// The stamp goes before the extension, and a number follows it when that name is taken as well.
void TestOutputFile::keepsANonEmptyFileUnderATimestampedName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    const QString kept = dir.filePath("telemetry_2026-12-15_17-45-01.csv");
    const QString keptSecond = dir.filePath("telemetry_2026-12-15_17-45-01_2.csv");
    writeFile(path, "first flight");
    // Last written during its own connection, which started at Now.
    setModified(path, Now);
    OutputFile output;

    QCOMPARE(output.start(path, Now),
             QStringList{QStringLiteral("прежний файл телеметрии сохранён как ") + kept});
    QVERIFY(output.isOpen());
    QCOMPARE(readFile(kept), QByteArray("first flight"));
    QCOMPARE(readFile(path), QByteArray());

    // A second reconnection within the same second must not overwrite the first kept file.
    output.append(QStringLiteral("x"));
    // Nothing closes the file in between: start() itself has to finish with the open one before it
    // is renamed.
    QCOMPARE(output.start(path, Now),
             QStringList{QStringLiteral("прежний файл телеметрии сохранён как ") + keptSecond});
    QCOMPARE(readFile(kept), QByteArray("first flight"));
    QCOMPARE(readFile(keptSecond), QByteArray("x\0", 2));
    // The full listing shows that each start renamed the old file and left no copy or temporary
    // file behind.
    QCOMPARE(entries(dir), (QStringList{"telemetry.csv", "telemetry_2026-12-15_17-45-01.csv",
                                        "telemetry_2026-12-15_17-45-01_2.csv"}));
}

// The kept name is the old file's connection, never the next one's: a file
// from an earlier run by its last write, the file this object opened by the
// start it was given, whatever the time of the next start.
void TestOutputFile::keptFileIsStampedWithItsOwnConnection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    const QDateTime earlierRun(QDate(2026, 12, 14), QTime(9, 30, 15));
    const QDateTime firstStart(QDate(2026, 12, 15), QTime(10, 0, 0));
    const QDateTime secondStart(QDate(2026, 12, 15), QTime(11, 0, 0));
    writeFile(path, "earlier run");
    setModified(path, earlierRun);
    const QString keptEarlier = dir.filePath("telemetry_2026-12-14_09-30-15.csv");
    const QString keptFirst = dir.filePath("telemetry_2026-12-15_10-00-00.csv");
    OutputFile output;
    QCOMPARE(output.start(path, firstStart),
             QStringList{QStringLiteral("прежний файл телеметрии сохранён как ") + keptEarlier});
    QCOMPARE(output.append(QStringLiteral("first")), QString());
    // The append just above gave the file the real clock's time as its last write. Expecting
    // 10:00:00 therefore shows that the stamp comes from the first start and not from the file's
    // own time.
    QCOMPARE(output.start(path, secondStart),
             QStringList{QStringLiteral("прежний файл телеметрии сохранён как ") + keptFirst});
    QCOMPARE(readFile(keptEarlier), QByteArray("earlier run"));
    QCOMPARE(readFile(keptFirst), QByteArray("f\0i\0r\0s\0t\0", 10));
    QVERIFY(!QFileInfo::exists(dir.filePath("telemetry_2026-12-15_11-00-00.csv")));
}

// An empty file holds nothing to keep, so it is replaced without a log line and without a stamped
// copy.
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
    // The name is 244 characters long, which a file system with the usual limit of 255 accepts.
    // The stamp adds 20 more, and 264 is too long.
    const QString name = QString(240, QLatin1Char('t')) + QStringLiteral(".csv");
    const QString path = dir.filePath(name);
    writeFile(path, "flight");
    OutputFile output;

    const QStringList log = output.start(path, Now);
    // One line only: when the old file cannot be kept, start() must stop there. Going on to open
    // the new file would empty the old one.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].startsWith(QStringLiteral("не удалось сохранить прежний файл телеметрии ") + path),
             qPrintable(log[0]));
    QVERIFY2(log[0].contains(systemText(ENAMETOOLONG)), qPrintable(log[0]));
    QVERIFY(!output.isOpen());
    QCOMPARE(readFile(path), QByteArray("flight"));
    QCOMPARE(entries(dir), QStringList{name});

    // With no file open a text is dropped without a log line, since start() has reported the
    // reason already.
    QCOMPARE(output.append(QStringLiteral("lost")), QString());
    QCOMPARE(readFile(path), QByteArray("flight"));
}

void TestOutputFile::logsWhatCannotBeCreated_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("shownName"); // as the log line shows it
    QTest::newRow("a folder") << QStringLiteral("folder") << EISDIR << QStringLiteral("folder");
    // The file "plain" stands where a folder is needed, so the system refuses the path itself.
    QTest::newRow("parent is a regular file") << QStringLiteral("plain/telemetry.csv") << ENOTDIR
                                              << QStringLiteral("plain/telemetry.csv");
    // As the command line shows names: no line break or escape sequence reaches the log.
    QTest::newRow("a folder named with control characters")
        << QStringLiteral("odd\tname\n\x1b[31m") << EISDIR << QStringLiteral("odd\\tname\\n\\x1b[31m");
}

void TestOutputFile::logsWhatCannotBeCreated()
{
    QFETCH(QString, relativeName);
    QFETCH(int, error);
    QFETCH(QString, shownName);
    QTemporaryDir dir;
    // The two folders and the plain file are made for every row, though each row runs into only
    // one of them.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("odd\tname\n\x1b[31m")));
    writeFile(dir.filePath("plain"), "x");
    const QString path = dir.filePath(relativeName);
    OutputFile output;

    const QStringList log = output.start(path, Now);
    QCOMPARE(log, QStringList{QStringLiteral("не удалось создать файл телеметрии ") + dir.filePath(shownName) +
                              QStringLiteral(": ") + systemText(error)});
    QVERIFY(!output.isOpen());
    // The failed start must not have touched the file that stood in the way.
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
    // The earlier file stays in place although nothing was written to it; closing does not remove
    // empty files.
    QCOMPARE(readFile(dir.filePath("telemetry.csv")), QByteArray());
}

void TestOutputFile::writeFailureIsLoggedOncePerConnection()
{
    // /dev/full fails every write the way a full disk does.
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    // The device can be opened and has size 0, so start() neither fails nor tries to keep it under
    // another name. The trouble shows with the first write.
    const QString path = QStringLiteral("/dev/full");
    const QString failure =
        QStringLiteral("ошибка записи в файл телеметрии ") + path + QStringLiteral(": ") + systemText(ENOSPC);
    OutputFile output;

    QCOMPARE(output.start(path, Now), QStringList());
    QVERIFY(output.isOpen());
    QCOMPARE(output.append(QStringLiteral("1;")), failure);
    QCOMPARE(status(output),
             QStringLiteral("written 0, 0 bytes, failing \"%1\", missed 1 of 1").arg(systemText(ENOSPC)));
    // The second text is missed too and counted, but the failure has been logged, so no line is
    // returned.
    QCOMPARE(output.append(QStringLiteral("2;")), QString());
    QCOMPARE(status(output),
             QStringLiteral("written 0, 0 bytes, failing \"%1\", missed 2 of 2").arg(systemText(ENOSPC)));

    // A new start forgets the failure and sets both counts of missed texts to zero, so the same
    // error is worth a line again.
    output.start(path, Now);
    QCOMPARE(status(output), QStringLiteral("written 0, 0 bytes, writing \"\", missed 0 of 0"));
    QCOMPARE(output.append(QStringLiteral("3;")), failure);
    QCOMPARE(status(output),
             QStringLiteral("written 0, 0 bytes, failing \"%1\", missed 1 of 1").arg(systemText(ENOSPC)));
}

void TestOutputFile::fileSizeLimitCutsBackCountsAndResumes()
{
    if (!FileSizeLimit::canBeLimited())
        QSKIP("the hard file-size limit is too low here");
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    // 29 · 34 + 14 = 1000 bytes. Records 0 to 28 end at byte 986, and the next one gets 14 of its
    // 34 bytes.
    const qint64 limit = 29 * RecordBytes + 14;
    QStringList report;
    // The limited part only collects strings, and the checks are made on the report after it has
    // come back.
    FileSizeLimit::runInChild(
        [&] {
            QStringList seen;
            OutputFile output;
            output.start(path, Now);
            // Notes a line only when append() returned one, with the record's number in front, so
            // the report shows which call logged what.
            const auto add = [&](int number, qint64 nowMs) {
                const QString line = output.append(record(number), nowMs);
                if (!line.isEmpty())
                    seen << QString::number(number) + QStringLiteral(": ") + line;
            };
            const auto look = [&] {
                seen << status(output) + QStringLiteral(", on disk ") +
                            QString::number(QFileInfo(path).size());
            };
            if (!FileSizeLimit::limitTo(limit))
                return QStringList{QStringLiteral("limit not set")};
            // Ends with record 29, the first to fail. The bound of 100 keeps the loop finite if
            // the limit should not take effect.
            for (int number = 0; number < 100 && !output.isFailing(); ++number)
                add(number, 0);
            look();
            // The failure was at time 0 and a retry is due after 5000 ms, so this record is
            // counted as missed without a write; the next one, at exactly 5000, is tried.
            add(30, 4999);
            add(31, 5000);
            look();
            if (!FileSizeLimit::lift())
                seen << QStringLiteral("limit not lifted");
            // Writing would work now, but the last try was at 5000, so 9999 is 1 ms too early and
            // this record is lost as well. Record 33 at 10000 is the first to be written again.
            add(32, 9999);
            add(33, 10000);
            add(34, 10001);
            look();
            // Room for 10 bytes is less than one record, so the next append fails, and at once: no
            // retry interval applies while writing works.
            if (!FileSizeLimit::limitTo(output.fileSize() + 10))
                seen << QStringLiteral("limit not set again");
            add(35, 10002);
            look();
            return seen;
        },
        report);
    // A failed check inside runInChild() returns only from that function, so the test has to stop
    // here itself before it reads an empty report.
    if (QTest::currentTestFailed())
        return;

    const QString tooLarge = systemText(EFBIG);
    // 29 · 34 = 986 bytes at the limit, and 31 · 34 = 1054 after records 33 and 34.
    const QString atLimit = QString::number(29 * RecordBytes);
    const QString resumed = QString::number(31 * RecordBytes);
    // Of the two missed counts, the first belongs to the present streak and falls to 0 when
    // writing resumes; the second goes on adding up from the start. Hence "0 of 4" after the
    // resume and "1 of 5" after the next failure.
    QCOMPARE(report,
             (QStringList{
                 // Record 29 only partly fits, and is cut back off the file.
                 QStringLiteral("29: ") + failureLine(path, EFBIG),
                 QStringLiteral("written 29, %1 bytes, failing \"%2\", missed 1 of 1, on disk %1")
                     .arg(atLimit, tooLarge),
                 // 30 comes too soon for a retry; 31 is retried and fails without a new log line.
                 QStringLiteral("written 29, %1 bytes, failing \"%2\", missed 3 of 3, on disk %1")
                     .arg(atLimit, tooLarge),
                 // The next retry is due 5 s after the last one, not after the first failure.
                 QStringLiteral("33: запись возобновлена, пропущено 4 записей"),
                 QStringLiteral("written 31, %1 bytes, writing \"\", missed 0 of 4, on disk %1").arg(resumed),
                 // A failure after a resume starts a new streak, logged again.
                 QStringLiteral("35: ") + failureLine(path, EFBIG),
                 QStringLiteral("written 31, %1 bytes, failing \"%2\", missed 1 of 5, on disk %1")
                     .arg(resumed, tooLarge),
             }));
    QList<int> kept(29);
    std::iota(kept.begin(), kept.end(), 0);
    // Records 29 to 32 are gone for good: missed texts are counted but not written later.
    QCOMPARE(readFile(path), recordBytes(kept << 33 << 34));
}

void TestOutputFile::resumedFileHoldsNoTornLine_data()
{
    // Counted from the end of the three whole records written before the limit is set.
    QTest::addColumn<qint64>("bytesThatFit");
    QTest::newRow("nothing of the record") << qint64(0);
    // An odd number of bytes would leave half a UTF-16 unit in the file. If it were not cut off,
    // all text after it would be shifted by one byte and unreadable.
    QTest::newRow("half a code unit") << qint64(1);
    QTest::newRow("part of the record") << qint64(16);
    QTest::newRow("all but the last byte") << RecordBytes - 1;
}

void TestOutputFile::resumedFileHoldsNoTornLine()
{
    QFETCH(qint64, bytesThatFit);
    if (!FileSizeLimit::canBeLimited())
        QSKIP("the hard file-size limit is too low here");
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    QStringList report;
    FileSizeLimit::runInChild(
        [&] {
            QStringList seen;
            OutputFile output;
            output.start(path, Now);
            for (int number = 0; number < 3; ++number)
                seen << output.append(record(number), 0);
            // The first three records take 102 bytes, so the fourth gets exactly bytesThatFit of
            // its 34.
            if (!FileSizeLimit::limitTo(3 * RecordBytes + bytesThatFit))
                seen << QStringLiteral("limit not set");
            seen << output.append(record(3), 0);
            if (!FileSizeLimit::lift())
                seen << QStringLiteral("limit not lifted");
            // The failure was at time 0, so this is the first moment a retry is due. The record is
            // written by the same call that reports the resume.
            seen << output.append(record(4), OutputFile::RetryIntervalMs);
            seen << output.append(record(5), OutputFile::RetryIntervalMs + 1);
            return seen;
        },
        report);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(report, (QStringList{QString(), QString(), QString(), failureLine(path, EFBIG),
                                  QStringLiteral("запись возобновлена, пропущено 1 записей"), QString()}));

    const QByteArray bytes = readFile(path);
    // Checked before decoding, because the division by two below would silently drop an odd last
    // byte.
    QCOMPARE(bytes.size() % 2, 0);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    QStringList expected;
    // The line breaks are cut off here since the split below removes them. A remnant of record 3
    // would show up joined to the front of record 4.
    for (const int number : {0, 1, 2, 4, 5})
        expected << record(number).chopped(2);
    // The file ends with a line break, after which split() yields one empty piece.
    expected << QString();
    QCOMPARE(text.split(QStringLiteral("\r\n")), expected);
}

void TestOutputFile::isSameFileGoesByIdentity_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::addColumn<bool>("same");
    QTest::newRow("same name") << QStringLiteral("telemetry.csv") << true;
    // The folder "sub" must exist: the system walks through it before it goes back up.
    QTest::newRow("other spelling") << QStringLiteral("sub/../telemetry.csv") << true;
    QTest::newRow("symbolic link") << QStringLiteral("symlink.csv") << true;
    QTest::newRow("hard link") << QStringLiteral("hardlink.csv") << true;
    // The same content under another identity, so comparing bytes would give the wrong answer
    // here.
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
    // QFile::link() makes symbolic links only, so the hard link comes from the system call.
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(dir.filePath("hardlink.csv")).constData()),
             0);
    QVERIFY(QFile::copy(path, dir.filePath("copy.csv")));

    QCOMPARE(output.isSameFile(dir.filePath(relativeName)), same);
    output.close();
    // Once closed, the object no longer counts any file as its own, not even the one it has just
    // written.
    QVERIFY(!output.isSameFile(path));
}

void TestOutputFile::bufferedTextsReachTheFileTogether()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    OutputFile output;
    output.setBuffered(true);
    output.start(path, Now);

    for (int number = 0; number < 10; ++number)
        QCOMPARE(output.append(record(number), 0), QString());
    // The file is there but empty: all ten records are still held in memory.
    QCOMPARE(readFile(path), QByteArray());
    QCOMPARE(output.bufferedBytes(), 10 * RecordBytes);
    // The counters speak of what has reached the file, so held texts are neither written nor
    // missed yet.
    QCOMPARE(status(output), QStringLiteral("written 0, 0 bytes, writing \"\", missed 0 of 0"));
    QCOMPARE(output.flush(0), QString());
    QList<int> numbers(10);
    std::iota(numbers.begin(), numbers.end(), 0);
    QCOMPARE(readFile(path), recordBytes(numbers));
    QCOMPARE(status(output),
             QStringLiteral("written 10, %1 bytes, writing \"\", missed 0 of 0").arg(10 * RecordBytes));

    // The text that brings the held bytes to the limit is written with them;
    // never more than the limit is held after an append.
    const int toLimit = int((OutputFile::BufferLimitBytes + RecordBytes - 1) / RecordBytes);
    for (int i = 0; i < toLimit; ++i) {
        numbers << numbers.size();
        QCOMPARE(output.append(record(numbers.last()), 0), QString());
        // Strictly less, because the append that reaches the limit writes everything and leaves
        // nothing held.
        QVERIFY(output.bufferedBytes() < OutputFile::BufferLimitBytes);
        // Until the last append the file stays at the first ten records, 340 bytes; then all the
        // held ones arrive in one go.
        QCOMPARE(QFileInfo(path).size(), i + 1 < toLimit ? 10 * RecordBytes : numbers.size() * RecordBytes);
    }
    QCOMPARE(readFile(path), recordBytes(numbers));

    // Switching buffering off writes what is held, and so does closing.
    numbers << numbers.size();
    output.append(record(numbers.last()), 0);
    output.setBuffered(false);
    QCOMPARE(readFile(path), recordBytes(numbers));
    output.setBuffered(true);
    numbers << numbers.size();
    output.append(record(numbers.last()), 0);
    // One record behind: the newest is held, which makes sure that it is close() that writes it.
    QCOMPARE(readFile(path).size(), (numbers.size() - 1) * RecordBytes);
    output.close();
    QCOMPARE(readFile(path), recordBytes(numbers));
}

void TestOutputFile::bufferedFailureKeepsTheWholeTextsThatFit_data()
{
    QTest::addColumn<qint64>("bytesThatFit"); // past the three texts written before
    QTest::addColumn<int>("wholeTexts");      // of the five held ones
    QTest::newRow("nothing") << qint64(0) << 0;
    QTest::newRow("half a code unit") << qint64(1) << 0;
    QTest::newRow("part of the first") << qint64(16) << 0;
    QTest::newRow("all but the first's last byte") << RecordBytes - 1 << 0;
    QTest::newRow("exactly the first") << RecordBytes << 1;
    // 2 · 34 + 5 = 73 bytes fit. Two texts stay, and the 5 bytes of the third are cut off again.
    QTest::newRow("the first two and part of the third") << 2 * RecordBytes + 5 << 2;
}

void TestOutputFile::bufferedFailureKeepsTheWholeTextsThatFit()
{
    QFETCH(qint64, bytesThatFit);
    QFETCH(int, wholeTexts);
    if (!FileSizeLimit::canBeLimited())
        QSKIP("the hard file-size limit is too low here");
    QTemporaryDir dir;
    const QString path = dir.filePath("telemetry.csv");
    QStringList report;
    FileSizeLimit::runInChild(
        [&] {
            QStringList seen;
            OutputFile output;
            output.setBuffered(true);
            output.start(path, Now);
            const auto look = [&] {
                seen << status(output) + QStringLiteral(", on disk ") +
                            QString::number(QFileInfo(path).size());
            };
            for (int number = 0; number < 3; ++number)
                output.append(record(number), 0);
            // Puts the first three records on disk before the limit is set, so the failure hits
            // only the five that follow.
            seen << output.flush(0);
            if (!FileSizeLimit::limitTo(3 * RecordBytes + bytesThatFit))
                seen << QStringLiteral("limit not set");
            // These appends succeed even though the limit is already in force, since holding a
            // text does not touch the file. The error appears with the flush after them.
            for (int number = 3; number < 8; ++number)
                seen << output.append(record(number), 0);
            seen << output.flush(0);
            look();
            if (!FileSizeLimit::lift())
                seen << QStringLiteral("limit not lifted");
            // While failing, each text is tried alone, when a retry is due.
            seen << output.append(record(8), OutputFile::RetryIntervalMs - 1);
            seen << output.append(record(9), OutputFile::RetryIntervalMs);
            // Writing works again: held once more.
            seen << output.append(record(10), OutputFile::RetryIntervalMs + 1);
            // Record 10 is held at this point, so the status counts it neither as written nor on
            // disk until the flush that follows.
            look();
            seen << output.flush(OutputFile::RetryIntervalMs + 2);
            return seen;
        },
        report);
    if (QTest::currentTestFailed())
        return;

    // For the last row two of the five texts fit: 3 + 2 = 5 records or 170 bytes are kept and 3
    // are missed. Record 8 comes too early and makes it 4, and record 9 brings the file to 6
    // records or 204 bytes.
    const QString kept = QString::number((3 + wholeTexts) * RecordBytes);
    const QString missed = QString::number(5 - wholeTexts);
    // In order: the first flush, five appends, the failed flush, the status, records 8, 9 and 10,
    // the status again and the last flush.
    QCOMPARE(report,
             (QStringList{
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 failureLine(path, EFBIG),
                 QStringLiteral("written %1, %2 bytes, failing \"%3\", missed %4 of %4, on disk %2")
                     .arg(QString::number(3 + wholeTexts), kept, systemText(EFBIG), missed),
                 QString(),
                 QStringLiteral("запись возобновлена, пропущено %1 записей").arg(6 - wholeTexts),
                 QString(),
                 QStringLiteral("written %1, %2 bytes, writing \"\", missed 0 of %3, on disk %2")
                     .arg(QString::number(4 + wholeTexts), QString::number((4 + wholeTexts) * RecordBytes),
                          QString::number(6 - wholeTexts)),
                 QString(),
             }));
    QList<int> onDisk;
    for (int number = 0; number < 3 + wholeTexts; ++number)
        onDisk << number;
    // The held texts that did not fit, and record 8, are missing between the kept ones and 9.
    QCOMPARE(readFile(path), recordBytes(onDisk << 9 << 10));
}

void TestOutputFile::bufferedWritesToAFullDevice()
{
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    const QString path = QStringLiteral("/dev/full");
    const QString failure = failureLine(path, ENOSPC);
    const QString reason = systemText(ENOSPC);
    OutputFile output;
    output.setBuffered(true);
    output.start(path, Now);

    // Held texts are missed all together when their write fails.
    for (int number = 0; number < 3; ++number)
        QCOMPARE(output.append(record(number), 0), QString());
    QCOMPARE(output.flush(0), failure);
    QCOMPARE(status(output), QStringLiteral("written 0, 0 bytes, failing \"%1\", missed 3 of 3").arg(reason));
    // Too early for a retry, so the record is missed without a write. The next one is tried and
    // fails, yet returns no line because the streak has been logged.
    QCOMPARE(output.append(record(3), 1), QString());
    QCOMPARE(output.append(record(4), OutputFile::RetryIntervalMs), QString());
    QCOMPARE(status(output), QStringLiteral("written 0, 0 bytes, failing \"%1\", missed 5 of 5").arg(reason));
    // While writing fails, texts are not held back for later, so memory does not grow during a
    // long failure.
    QCOMPARE(output.bufferedBytes(), 0);

    // A write set off by the limit fails in the append that reached it.
    output.start(path, Now);
    // Rounded up to the smallest number of records that reaches the limit. If the limit were 100
    // bytes, (100 + 33) / 34 would give 3, as two records make 68 bytes and three make 102.
    const int toLimit = int((OutputFile::BufferLimitBytes + RecordBytes - 1) / RecordBytes);
    // Buffering was not switched on again after the second start, so these silent appends also
    // show that the setting outlasts a start.
    for (int number = 1; number < toLimit; ++number)
        QCOMPARE(output.append(record(number), 0), QString());
    QCOMPARE(output.append(record(toLimit), 0), failure);
    // The whole buffer counts as missed, including the text that set off the write.
    QCOMPARE(status(output),
             QStringLiteral("written 0, 0 bytes, failing \"%1\", missed %2 of %2").arg(reason).arg(toLimit));
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_OutputFile.moc"
