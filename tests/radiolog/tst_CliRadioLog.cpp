/*
 * Runs the command-line program as a child process on radio logs and judges it by its exit code,
 * its output streams and the files it leaves. The decode and info commands are checked on their
 * text, while a PDF report is turned back into text by pdftotext and searched page by page. The
 * tests share one temporary directory, and initTestCase finds out beforehand whether pdftotext
 * exists, so that the tests that read a PDF can skip themselves. Expected numbers come from the
 * lines of the fixture logs.
 */
#include "CliRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// RADIOLOG_FIXTURES has to be a string literal, since the compiler joins it to the slash. The name
// is read as Latin-1, so fixture names should stay plain ASCII.
QString fixture(const char *name)
{
    return QStringLiteral(RADIOLOG_FIXTURES "/") + QLatin1String(name);
}

const char EdgeTx[] = "edgetx-2.9-x9dplus.csv";

// A file that cannot be opened gives empty bytes, which then fail the caller's check for expected
// content.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report's text page by page, as pdftotext reads it.
QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    const CliRun run = CliRun::finish(process);
    if (run.exitCode != 0)
        return {};
    // A form feed ends a page, so two pages "a\fb\f" split into three pieces. The empty last piece
    // is dropped, or the page counts in the tests would be one too high. One piece at most goes,
    // so a blank final page still counts.
    QStringList pages = QString::fromUtf8(run.out).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// "Наибольшая высота\n…\n120.6 м": the value pdftotext puts after a caption.
double summaryValue(const QString &page, const QString &caption)
{
    // The caption is escaped because it is literal text, not a pattern. The white space may
    // include line breaks, and the first match on the page wins.
    const QRegularExpression number(QRegularExpression::escape(caption) + QStringLiteral("\\s+([-0-9.]+)"));
    const QRegularExpressionMatch m = number.match(page);
    // NAN equals no expected number, so a missing caption fails the comparison instead of passing
    // for a zero.
    return m.hasMatch() ? m.captured(1).toDouble() : NAN;
}

} // namespace

class TestCliRadioLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesIntoEveryExport_data();
    void decodesIntoEveryExport();
    void readsALogFromStandardInput();
    void infoTellsTheCutLine();
    void reportHoldsTheFlight();
    void reportOfARangeKeepsToIt();
    void reportWithoutPositionsSaysSo();
    void reportRefusesBadRanges_data();
    void reportRefusesBadRanges();

private:
    QTemporaryDir m_dir;
    // False until initTestCase has looked for the tool; the tests that read PDF text skip when it
    // stays so.
    bool m_havePdfToText = false;
};

void TestCliRadioLog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_havePdfToText = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

void TestCliRadioLog::decodesIntoEveryExport_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("first");
    // The least number of times the text in "counted" must occur, not an exact number.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("counted");
    // 26 fixes: the lines with telemetry, but the two before the first fix.
    QTest::newRow("gpx") << "gpx" << "<trkpt lat=\"55.7512433\" lon=\"37.6184233\">" << 26 << "<trkpt ";
    // The fixes with a GPS altitude of their own: all but the first, which
    // the KML leaves to its start placemark.
    QTest::newRow("kml") << "kml" << "<coordinates>37.6184233,55.7512433</coordinates>" << 25 << "<gx:coord>";
    // The first fix, and the lines after it, a record each.
    QTest::newRow("csv") << "csv" << ",55.7512433,37.6184233," << 26 << ",37.";
}

void TestCliRadioLog::decodesIntoEveryExport()
{
    QFETCH(QString, format);
    QFETCH(QString, first);
    QFETCH(int, count);
    QFETCH(QString, counted);
    // The format becomes the suffix, so the rows do not overwrite one another's output.
    const QString out = m_dir.filePath(QStringLiteral("edgetx.") + format);
    const CliRun run = CliRun::of({QStringLiteral("decode"), fixture(EdgeTx), QStringLiteral("--format"), format,
                                   QStringLiteral("-o"), out},
                                  {}, [] {
                                      // The child keeps the system environment but gets UTC as its
                                      // zone, so the log's clock times convert alike on any
                                      // machine.
                                      QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
                                      e.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
                                      return e;
                                  }());
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(fileContent(out));
    // The head of the output is printed on failure, enough to see which format came out.
    QVERIFY2(text.contains(first), qPrintable(text.left(400)));
    QVERIFY2(text.count(counted) >= count, qPrintable(QString::number(text.count(counted))));
}

void TestCliRadioLog::readsALogFromStandardInput()
{
    QProcess process;
    // The redirection has to be set before start(), as it has no effect on a process already
    // running.
    process.setStandardInputFile(fixture("opentx-2.3-taranis.csv"));
    process.start(QStringLiteral(DTELEMETRY_CLI), {QStringLiteral("decode"), QStringLiteral("-"),
                                                   QStringLiteral("--format"), QStringLiteral("gpx")});
    const CliRun run = CliRun::finish(process);
    QCOMPARE(run.exitCode, 0);
    const QString gpx = QString::fromUtf8(run.out);
    QCOMPARE(gpx.count(QStringLiteral("<trkpt ")), 20);
    // Both sessions of the day's file, each at its own time.
    QVERIFY2(gpx.contains(QStringLiteral("<trkpt lat=\"-33.8651433\" lon=\"151.2099000\">")), qPrintable(gpx.left(600)));
    // The log starts at 09:58:00 and its last line comes 33 min 9 s later, at 10:31:09. Had the
    // second session been joined straight to the first, this time would be absent.
    QVERIFY(gpx.contains(QStringLiteral("T10:31:09")));
}

void TestCliRadioLog::infoTellsTheCutLine()
{
    const CliRun run = CliRun::of({QStringLiteral("info"), fixture(EdgeTx)});
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.contains(QStringLiteral("формат: журнал пульта EdgeTX или OpenTX (CSV), начало 2024-05-01T")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("длительность: 00:00:14.000")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("строка 32: полей 7 вместо 68, строка пропущена")), qPrintable(out));
}

// Checks the report on the whole log, first as a file and then on standard output. The summary's
// numbers are converted and rounded: 26 kts times 1.852 is 48.152 km/h, shown as 48.2, and 11.62 V
// over three cells is 3.873 V, shown as 3.87.
void TestCliRadioLog::reportHoldsTheFlight()
{
    if (!m_havePdfToText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = m_dir.filePath(QStringLiteral("whole.pdf"));
    const CliRun run = CliRun::of({QStringLiteral("report"), fixture(EdgeTx), QStringLiteral("-o"), pdf});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(fileContent(pdf).startsWith("%PDF-"));
    // The same report on standard output.
    const CliRun piped = CliRun::of({QStringLiteral("report"), fixture(EdgeTx), QStringLiteral("-o"), QStringLiteral("-")});
    QCOMPARE(piped.exitCode, 0);
    QVERIFY(piped.out.startsWith("%PDF-"));
    // The end marker as the very last bytes shows that the document is complete and that no
    // message was printed after it into the same stream.
    QVERIFY(piped.out.endsWith("%%EOF\n"));
    const QStringList pages = pdfPages(pdf);
    // The page count is checked before the pages are indexed, because pdfPages returns an empty
    // list when pdftotext fails.
    QCOMPARE(pages.size(), 2);
    const QString &summary = pages[0];
    for (const QString &text : {QStringLiteral("Отчёт о полёте"), QStringLiteral("edgetx-2.9-x9dplus.csv"),
                                QStringLiteral("01.05.2024 14:23:05"), QStringLiteral("0:00:14"),
                                QStringLiteral("датчики FrSky"), QStringLiteral("на модели 55, на пульте 55"),
                                QStringLiteral("Трек")})
        QVERIFY2(summary.contains(text), qPrintable(text + QStringLiteral(" in\n") + summary));
    // The log's highest Alt, 120.5 m, a metre's fraction above the first, -0.3 m.
    QCOMPARE(summaryValue(summary, QStringLiteral("Наибольшая высота")), 120.6);
    // Its highest GSpd, 26 kts.
    QCOMPARE(summaryValue(summary, QStringLiteral("Наибольшая скорость")), 48.2);
    // Its lowest Cels, 11.62 V over three cells.
    QCOMPARE(summaryValue(summary, QStringLiteral("Наименьшее напряжение банки")), 3.87);
    const QString &plots = pages[1];
    for (const QString &text : {QStringLiteral("Высота, м"), QStringLiteral("Скорость, км/ч"),
                                QStringLiteral("Батарея, В"), QStringLiteral("Сигнал на модели"),
                                QStringLiteral("Журнал тревог"), QStringLiteral("Высота: тревога, 121 м"),
                                QStringLiteral("Высота: снята, 111 м")})
        QVERIFY2(plots.contains(text), qPrintable(text + QStringLiteral(" in\n") + plots));
}

void TestCliRadioLog::reportOfARangeKeepsToIt()
{
    if (!m_havePdfToText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    // From 8.5 s: after the height alarm was raised (at 8.0 s), before it cleared (9.0 s).
    const QString pdf = m_dir.filePath(QStringLiteral("range.pdf"));
    // The two ends are given in different notations on purpose of coverage: plain seconds with a
    // fraction, and minutes with seconds.
    const CliRun run = CliRun::of({QStringLiteral("report"), fixture(EdgeTx), QStringLiteral("--from"),
                                   QStringLiteral("8.5"), QStringLiteral("--to"), QStringLiteral("0:12"),
                                   QStringLiteral("-o"), pdf});
    QCOMPARE(run.exitCode, 0);
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    // The start 14:23:05 plus 8.5 s is 14:23:13.5, shown without its fraction.
    QVERIFY2(pages[0].contains(QStringLiteral("01.05.2024 14:23:13")), qPrintable(pages[0]));
    QVERIFY2(pages[0].contains(QStringLiteral("01.05.2024 14:23:17")), qPrintable(pages[0]));
    // From 8.5 s to 12 s is 3.5 s, again cut to whole seconds, not rounded up to four.
    QVERIFY2(pages[0].contains(QStringLiteral("0:00:03")), qPrintable(pages[0]));
    // The highest of the range: the 115.4 m logged at 8.5 s, above the start's -0.3 m.
    QCOMPARE(summaryValue(pages[0], QStringLiteral("Наибольшая высота")), 115.7);
    // The raising lies before the range and the clearing inside it, so the alarm log holds the end
    // of an alarm without its beginning.
    QVERIFY(!pages[1].contains(QStringLiteral("Высота: тревога")));
    QVERIFY2(pages[1].contains(QStringLiteral("Высота: снята, 111 м")), qPrintable(pages[1]));
}

void TestCliRadioLog::reportWithoutPositionsSaysSo()
{
    if (!m_havePdfToText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString log = m_dir.filePath(QStringLiteral("nogps.csv"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two lines with a signal and a voltage but neither a position nor a height, so both the track
    // and some of the plots have nothing to draw.
    file.write("Date,Time,RSSI,VFAS(V),TxBat(V)\n"
               "2024-05-01,10:00:00.000,70,12.00,8.0\n"
               "2024-05-01,10:00:01.000,69,11.90,8.0\n");
    // Closing flushes the buffered lines to disk before the child process reads them.
    file.close();
    const QString pdf = m_dir.filePath(QStringLiteral("nogps.pdf"));
    const CliRun run = CliRun::of({QStringLiteral("report"), log, QStringLiteral("-o"), pdf});
    QCOMPARE(run.exitCode, 0);
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("В записи нет позиций GPS")));
    // The caption stays on the summary even though the log has no height column.
    QVERIFY(pages[0].contains(QStringLiteral("Наибольшая высота")));
    QVERIFY2(pages[1].contains(QStringLiteral("Тревог не было.")), qPrintable(pages[1]));
    QVERIFY(pages[1].contains(QStringLiteral("нет данных")));
}

// Exit code 2 stands for arguments that are wrong in themselves, 1 for a well-formed command whose
// input cannot give a report.
void TestCliRadioLog::reportRefusesBadRanges_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString log = fixture(EdgeTx);
    QTest::newRow("no output") << QStringList{"report", log} << 2 << "не указан файл отчёта (-o)";
    QTest::newRow("to before from") << QStringList{"report", log, "--from", "10", "--to", "5", "-o", "x.pdf"} << 2
                                    << "--to раньше --from";
    // 75 is no valid number of seconds after a minute, so the moment is refused and not carried
    // over to 2:15.
    QTest::newRow("not a moment") << QStringList{"report", log, "--from", "1:75", "-o", "x.pdf"} << 2
                                  << "неверный момент --from";
    // One minute is a valid moment, but the recording lasts 14 s.
    QTest::newRow("after the end") << QStringList{"report", log, "--from", "1:00", "-o", "x.pdf"} << 1
                                   << "в диапазоне нет записи";
    QTest::newRow("no such file") << QStringList{"report", "missing.csv", "-o", "x.pdf"} << 1 << "missing.csv";
}

void TestCliRadioLog::reportRefusesBadRanges()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliRun run = CliRun::of(arguments, m_dir.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refused report must leave no file, not even an empty one. This also lets the rows share
    // the name x.pdf.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
}

QTEST_GUILESS_MAIN(TestCliRadioLog)
#include "tst_CliRadioLog.moc"
