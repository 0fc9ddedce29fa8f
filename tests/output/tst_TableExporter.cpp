/*
 * Checks the path from a filled table model to a CSV file on disk: the text encoding, the exact
 * bytes of each line, and the saving with its failures. Tests that touch files work in a fresh
 * temporary folder and list it afterwards to show that no stray file stays behind. Failures are
 * told by the returned message, which is empty on success. The last test also checks that a
 * refused export leaves the running output file able to go on.
 */
#include "output/Cp1251.h"
#include "output/OutputFile.h"
#include "output/TableExporter.h"
#include "output/TelemetryTableModel.h"
#include "records/TTelemetryRecord.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

const QByteArray ParameterCp1251("\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0"); // "Параметр"

using TestFiles::readFile;
using TestFiles::writeFile;

// Hidden entries are included so that a leftover temporary file shows up, and sorting by name
// gives a fixed order to compare with.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QByteArray line(const QList<QByteArray> &fields)
{
    // Each field is closed by a semicolon, the last one too: the fields a and b give a;b; followed
    // by CR LF.
    QByteArray bytes;
    for (const QByteArray &field : fields)
        bytes += field + ';';
    return bytes + "\r\n";
}

// 27 fields, empty but for the ones given.
QByteArray recordLine(const QMap<int, QByteArray> &fields)
{
    // Keys are row numbers and must lie below RowCount, since the list is indexed with them
    // directly.
    QList<QByteArray> all(TelemetryTableModel::RowCount);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        all[it.key()] = it.value();
    return line(all);
}

// Captions "Параметр", r1 .. r25, "GPS Час"; row 27's caption lies outside the table.
void setCaptions(TelemetryTableModel &table)
{
    table.setCaption(0, QStringLiteral("Параметр"));
    for (int row = 1; row < 26; ++row)
        table.setCaption(row, QStringLiteral("r%1").arg(row));
    table.setCaption(26, QStringLiteral("GPS Час"));
    table.setCaption(27, QStringLiteral("GPS Сек"));
}

QByteArray captionsLine()
{
    QList<QByteArray> fields{ParameterCp1251};
    for (int row = 1; row < 26; ++row)
        fields << "r" + QByteArray::number(row);
    // Row 26 is the last caption expected in the line; the one set for row 27 must not appear.
    fields << QByteArray("GPS \xD7\xE0\xF1");
    return line(fields);
}

} // namespace

class TestTableExporter : public QObject
{
    Q_OBJECT

private slots:
    void cp1251_data();
    void cp1251();
    void writesOneLinePerTableColumn();
    void replacesAnExistingFile();
    void reportsAFileItCannotCreate_data();
    void reportsAFileItCannotCreate();
    void refusesTheRunningOutputFile_data();
    void refusesTheRunningOutputFile();
};

void TestTableExporter::cp1251_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii kept") << QStringLiteral("a1;\r\n\x7f") << QByteArray("a1;\r\n\x7f");
    QTest::newRow("caption") << QStringLiteral("Параметр") << ParameterCp1251;
    QTest::newRow("А Я а я") << QStringLiteral("АЯая") << QByteArray("\xC0\xDF\xE0\xFF");
    QTest::newRow("Ё ё № letters of other Cyrillic alphabets")
        << QStringLiteral("Ёё№ЇїЄєІіҐґЎўЂџ")
        << QByteArray("\xA8\xB8\xB9\xAF\xBF\xAA\xBA\xB2\xB3\xA5\xB4\xA1\xA2\x80\x9F");
    QTest::newRow("punctuation") << QStringLiteral("€–—«»\u00A0°")
                                 << QByteArray("\x88\x96\x97\xAB\xBB\xA0\xB0");
    // Three characters give three question marks. U+0098 is among them because byte 0x98 is
    // unassigned in Windows-1251.
    QTest::newRow("not in the code page") << QStringLiteral("é中\u0098") << QByteArray("???");
    QTest::newRow("surrogate pair is one character") << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
    // A surrogate without its partner still gives one replacement byte instead of being dropped.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TestTableExporter::cp1251()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Cp1251::encode(text), expected);
}

void TestTableExporter::writesOneLinePerTableColumn()
{
    TelemetryTableModel table;
    setCaptions(table);
    TTelemetryRecord first;
    // The slot number decides the row, not the order of the calls: 41 and 42 show in rows 3 and 4,
    // slot 2 in row 18.
    first.setSlot(41, "80");
    first.setSlot(42, "95");
    first.setSlot(2, "25");
    table.FillTableColumn(1, first, 1234, QTime(17, 45, 1, 250));
    // An empty record still yields a full line, with just the time, counter and column number
    // filled in.
    table.FillTableColumn(2, TTelemetryRecord(), 1300, QTime(17, 45, 1, 316));

    const QByteArray expected =
        captionsLine() +
        recordLine({{0, "17:45:01:250"}, {1, "1234"}, {2, "1"}, {3, "80"}, {4, "95"}, {18, "25"}}) +
        recordLine({{0, "17:45:01:316"}, {1, "1300"}, {2, "2"}});
#ifdef Q_OS_WIN
    QSKIP("the captions' bytes depend on the system's code page");
#endif
    QCOMPARE(TableExporter::exportBytes(table), expected);
}

void TestTableExporter::replacesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("table.csv");
    // The old content is longer than the new, so bytes left over from it would make the comparison
    // fail.
    writeFile(path, QByteArray(5000, 'o'));
    TelemetryTableModel table;
    setCaptions(table);
    table.FillTableColumn(1, TTelemetryRecord(), 10, QTime(1, 2, 3, 4));

    // An OutputFile that was never started does not block the target.
    QCOMPARE(TableExporter::exportTable(table, path, OutputFile()), QString());
    QCOMPARE(readFile(path), TableExporter::exportBytes(table));
    QCOMPARE(entries(dir.path()), QStringList{"table.csv"});
}

void TestTableExporter::reportsAFileItCannotCreate_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::addColumn<int>("error");
    // The test creates plain as a regular file, so the system cannot walk through it as a folder.
    QTest::newRow("parent is a regular file") << QStringLiteral("plain/table.csv") << ENOTDIR;
    QTest::newRow("missing folder") << QStringLiteral("missing/table.csv") << ENOENT;
}

void TestTableExporter::reportsAFileItCannotCreate()
{
    QFETCH(QString, relativeName);
    QFETCH(int, error);
    QTemporaryDir dir;
    writeFile(dir.filePath("plain"), "x");
    const QString path = dir.filePath(relativeName);

    const QString message = TableExporter::saveBytes("a;\r\n", path);
    // With an empty reason errorText gives the fixed start of the message. The system's reason is
    // looked for separately, as its wording depends on the platform.
    QVERIFY2(message.startsWith(TableExporter::errorText(path, QString())), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(message));
    QCOMPARE(entries(dir.path()), QStringList{"plain"});
    QCOMPARE(readFile(dir.filePath("plain")), QByteArray("x"));
}

void TestTableExporter::refusesTheRunningOutputFile_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::newRow("same name") << QStringLiteral("telemetry.csv");
    QTest::newRow("other spelling") << QStringLiteral("sub/../telemetry.csv");
    QTest::newRow("symbolic link") << QStringLiteral("link.csv");
}

void TestTableExporter::refusesTheRunningOutputFile()
{
    QFETCH(QString, relativeName);
    QTemporaryDir dir;
    // The folder must exist, or the path sub/../telemetry.csv would not resolve on systems that
    // walk it step by step.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString outputPath = dir.filePath("telemetry.csv");
    OutputFile output;
    output.start(outputPath, QDateTime::currentDateTime());
    // The link reaches the output file under a different name, so comparing path strings alone
    // would not notice the clash.
    QVERIFY(QFile::link(outputPath, dir.filePath("link.csv")));
    // Puts known bytes into the file before the export is tried, so that an overwrite would be
    // visible.
    QCOMPARE(output.append(QStringLiteral("1;")), QString());
    TelemetryTableModel table;
    setCaptions(table);

    const QString target = dir.filePath(relativeName);
    const QString message = TableExporter::exportTable(table, target, output);
    QVERIFY2(message.startsWith(TableExporter::errorText(target, QString())), qPrintable(message));
    // Text goes out as two bytes a character, low byte first, so "1;" becomes four bytes. The
    // length is passed because the literal holds zero bytes, at which a conversion without it
    // would stop.
    QCOMPARE(readFile(outputPath), QByteArray("1\0;\0", 4));

    // The connection goes on writing into the file the user sees.
    QCOMPARE(output.append(QStringLiteral("2;")), QString());
    QCOMPARE(readFile(outputPath), QByteArray("1\0;\0"
                                              "2\0;\0",
                                              8));
    QCOMPARE(entries(dir.path()), (QStringList{"link.csv", "sub", "telemetry.csv"}));
}

QTEST_GUILESS_MAIN(TestTableExporter)
#include "tst_TableExporter.moc"
