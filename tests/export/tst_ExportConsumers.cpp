// A simulated flight's exports read back by the programs people open them
// with: pandas, GDAL's ogrinfo, gpsbabel and LibreOffice. Each test skips when
// its program is not installed (tools/install-deps.sh installs them all).

#include "ExportTestFiles.h"
#include "SimulatedFlight.h"

#include "export/ExportJob.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ExportTestFiles;

namespace {

// Puts one simulated flight through ExportJob, gives the resulting file to an outside program and
// compares what that program understood with what was written. initTestCase records the flight and
// leaves the plain csv and the parsed GPX as the shared reference, so it has to succeed before the
// other tests mean anything. The tests then go the same way: find the program or skip, export if
// another format or dialect is needed, run the tool, parse its output, compare value by value.
// Their files lie together in one temporary folder, so every export needs a name of its own.
constexpr qint64 FlightMs = 610'000;
// Holds for a single run, and stays under the five minutes Qt Test allows a test function by
// default, so one hung program shows up as a failed check with its stderr and not as an aborted
// test binary.
constexpr int ToolTimeoutMs = 240'000;
// The columns whose names end in this are compared as text, the others as numbers. The Python
// script gets the same string as an argument, so both sides divide the columns alike; the leading
// space belongs to it.
const QString RawSuffix = QStringLiteral(" (текст таблицы)");

struct ToolRun
{
    // True after a normal exit within the timeout. Check it before exitCode, which has no meaning
    // for a program that crashed or did not start.
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// No shell is involved: the arguments go as a list, so paths with spaces and the Cyrillic suffix
// need no quoting. The call blocks until the program ends or the timeout passes, and QProcess
// keeps draining both streams meanwhile, so a long output cannot stall the program on a full pipe.
ToolRun runTool(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    // waitForFinished also returns false when the program could not be started. The exit status is
    // asked for after it, because a crash counts as finished for QProcess.
    run.finished = process.waitForFinished(ToolTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished)
        process.kill();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The python that imports pandas: Debian's python3-pandas is for /usr/bin/python3,
// which another python earlier on PATH may hide.
QString pythonWithPandas()
{
    // findExecutable gives an empty string when PATH has no python3, which the loop passes over.
    // The one on PATH is tried first, the system one after it.
    QStringList candidates{QStandardPaths::findExecutable(QStringLiteral("python3")),
                           QStringLiteral("/usr/bin/python3")};
    for (const QString &python : candidates) {
        if (!python.isEmpty() && QFileInfo(python).isExecutable() &&
            runTool(python, {QStringLiteral("-c"), QStringLiteral("import pandas")}).exitCode == 0)
            return python;
    }
    // The empty string tells the caller to skip its test.
    return {};
}

// The tolerance is relative to b, the reference, once |b| exceeds 1, and absolute below that. With
// 1e-12, a reference of 4000 allows a difference of 4e-9, and a reference of 0 allows 1e-12 where
// a purely relative test would demand equality.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

// The csv lines without the byte order mark, split at `separator`.
QList<QStringList> csvTable(const QString &path, QChar separator = u',')
{
    QByteArray bytes = readAll(path);
    // Left in place, the mark would become part of the first column's name and no comparison of
    // headers would hold.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QStringList> table;
    // Lines are cut before the quotes are looked at, so a field must not contain a line break. Row
    // 0 of the result is the header, and record r is row r.
    for (const QString &line : QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts))
        table << csvFields(line, separator);
    return table;
}

// A cell of a flat OpenDocument spreadsheet: its type ("float", "string", ""
// when empty), its number and its text.
struct Cell
{
    QString type;
    // Stays 0 for a cell without a number, so look at the type before trusting it.
    double value = 0;
    QString text;
};

// Walks the XML once, opening a new row at each table-row and adding cells to the last one. A file
// that is broken off ends the loop with the rows read so far; the caller notices by the number of
// rows.
QList<QList<Cell>> readFods(const QString &path)
{
    QList<QList<Cell>> rows;
    QXmlStreamReader xml(readAll(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.qualifiedName() == QLatin1String("table:table-row")) {
            rows << QList<Cell>();
        } else if (xml.qualifiedName() == QLatin1String("table:table-cell")) {
            // The attributes are taken before readElementText, which moves the reader on to the
            // end of the cell, where they are gone.
            const QXmlStreamAttributes a = xml.attributes();
            Cell cell{a.value(QStringLiteral("office:value-type")).toString(),
                      a.value(QStringLiteral("office:value")).toDouble(), QString()};
            // Equal neighbours are stored as one cell with a count. Without the attribute toInt
            // gives 0, raised here to 1; a count of 3 adds three cells, which keeps the column
            // index in step with the header.
            const int repeated = qMax(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
            cell.text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            // The empty rest of a row can be one cell repeated thousands of times; the limit keeps
            // that tail from filling memory.
            for (int i = 0; i < repeated && rows.last().size() < 1000; ++i)
                rows.last() << cell;
        }
    }
    return rows;
}

// The "x y [z]" tuples of a WKT geometry ogrinfo prints, by its parts.
QList<QList<QList<double>>> wktParts(const QString &wkt)
{
    QList<QList<QList<double>>> parts;
    // Matches the innermost parentheses, since neither kind may occur inside. "((30 60 140,31 61
    // 150),(32 62 160,33 63 170))" gives two parts of two tuples with three numbers each; the
    // outer pair is passed over.
    static const QRegularExpression partPattern(QStringLiteral("\\(([^()]*)\\)"));
    for (auto match = partPattern.globalMatch(wkt); match.hasNext();) {
        QList<QList<double>> tuples;
        for (const QString &tuple : match.next().captured(1).split(u',')) {
            QList<double> numbers;
            for (const QString &n : tuple.split(u' ', Qt::SkipEmptyParts))
                numbers << n.toDouble();
            tuples << numbers;
        }
        parts << tuples;
    }
    return parts;
}

} // namespace

class TestExportConsumers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the tests, and runs none of them if it fails.
    void initTestCase();
    void pandasReadsEveryNumberAsANumber();
    void ogrinfoReadsTheTrackAtItsAltitudes();
    void gpsbabelKeepsTheTimeOfEveryPoint();
    // Qt Test finds the data by the test's name with _data added, so the two must be renamed
    // together.
    void libreOfficeReadsTheNumbersAsNumbers_data();
    void libreOfficeReadsTheNumbersAsNumbers();

private:
    // Gives the path of the finished file or, on failure, the error text in its place. That text
    // then fails to open as a file in the check that follows.
    QString exportTo(const QString &name, ExportFormat::Kind format, CsvDialect dialect = {});
    // The GPX export's segments, each point with an altitude; a KML stretch has them.
    QList<QList<Point>> pointsWithAltitude() const;

    // Deletes the folder and all the exports in it when the test object goes.
    QTemporaryDir m_dir;
    QString m_capture;
    QString m_csv;
    Gpx m_gpx;
};

void TestExportConsumers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    // writeCapture gives its error as text, empty on success, so a failure prints the reason. The
    // capture must exist before the two exports below, which read it.
    QCOMPARE(SimulatedFlight::run(1, FlightMs).writeCapture(m_capture, StartUtcMs), QString());
    m_csv = exportTo(QStringLiteral("flight.csv"), ExportFormat::Csv);
    m_gpx = readGpx(readAll(exportTo(QStringLiteral("flight.gpx"), ExportFormat::Gpx)));
    // With one segment the comparisons by part would not show whether a gap in the track survives
    // the conversion.
    QVERIFY(m_gpx.segments.size() >= 2);
}

QString TestExportConsumers::exportTo(const QString &name, ExportFormat::Kind format, CsvDialect dialect)
{
    const QString target = m_dir.filePath(name);
    // Each export opens the capture with a reader of its own, which the job then owns, so no
    // export depends on how far another has read.
    ExportJob job(std::make_unique<CaptureReader>(m_capture), m_capture, format, QString());
    job.setCsvDialect(dialect);
    QString error;
    if (!job.begin(target, &error))
        return error;
    job.run();
    // The outcome is taken from finish, which must follow run: until then the target path does not
    // hold the new file.
    return job.finish(&error) ? target : error;
}

QList<QList<Point>> TestExportConsumers::pointsWithAltitude() const
{
    QList<QList<Point>> result;
    for (const QList<Point> &segment : m_gpx.segments) {
        QList<Point> kept;
        for (const Point &p : segment) {
            // The order and the breaks between segments stay as they are; points are dropped, and
            // nothing is joined across a gap.
            if (p.ele)
                kept << p;
        }
        // A line needs two points. A segment with altitudes none, 140, 141 keeps the last two,
        // while none, 140 contributes nothing, and the KML leaves such a stretch out as well.
        if (kept.size() >= 2)
            result << kept;
    }
    return result;
}

// Every column but the table's text comes out of read_csv as numbers, with the
// values written; the table's text read as text keeps its leading zeros.
void TestExportConsumers::pandasReadsEveryNumberAsANumber()
{
    const QString python = pythonWithPandas();
    if (python.isEmpty())
        QSKIP("no python3 with pandas (python3-pandas)");
    // Reads the csv twice: once with pandas guessing the types, once with the table's text forced
    // to strings, where keep_default_na=False leaves an empty cell as "" instead of NaN. NaN among
    // the numbers becomes None, because json would print a bare NaN that Qt's parser refuses.
    // Timestamps are counted in nanoseconds, hence the division by 1000000 to get milliseconds.
    const char *const script = R"(
import json, math, sys
import pandas as pd
path, suffix = sys.argv[1], sys.argv[2]
df = pd.read_csv(path)
raw = [c for c in df.columns if c.endswith(suffix)]
text = pd.read_csv(path, usecols=raw, dtype=str, keep_default_na=False)
times = pd.to_datetime(df[df.columns[0]], utc=True)
numbers = {}
for c in df.columns[1:]:
    if c in raw:
        continue
    numbers[c] = {"kind": df[c].dtype.kind,
                  "values": [None if (isinstance(v, float) and math.isnan(v)) else float(v) for v in df[c]]}
print(json.dumps({"columns": list(df.columns), "times": [int(t.value // 1000000) for t in times],
                  "numbers": numbers, "raw": {c: list(text[c]) for c in raw}}))
)";
    const ToolRun run = runTool(python, {QStringLiteral("-c"), QString::fromUtf8(script), m_csv, RawSuffix});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QJsonParseError error;
    const QJsonObject result = QJsonDocument::fromJson(run.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    const QList<QStringList> table = csvTable(m_csv);
    const QStringList &header = table.first();
    // pandas renames a repeated column ("A1.1"), so the names come back as written only when unique.
    QStringList columns;
    for (const QJsonValue &c : result.value(QStringLiteral("columns")).toArray())
        columns << c.toString();
    QCOMPARE(columns, header);
    QCOMPARE(QSet<QString>(header.begin(), header.end()).size(), header.size());

    const QJsonArray times = result.value(QStringLiteral("times")).toArray();
    QCOMPARE(times.size(), table.size() - 1);
    for (qsizetype r = 1; r < table.size(); ++r)
        QCOMPARE(times[r - 1].toInteger(),
                 QDateTime::fromString(table[r][0], Qt::ISODateWithMs).toMSecsSinceEpoch());

    const QJsonObject numbers = result.value(QStringLiteral("numbers")).toObject();
    const QJsonObject raw = result.value(QStringLiteral("raw")).toObject();
    // The one added is the time column. The sum shows that no column fell between the two groups
    // or got lost on the way.
    QCOMPARE(numbers.size() + raw.size() + 1, header.size());
    // Guards the suffix itself: if it stopped matching the header, there would be no text columns
    // to check.
    QVERIFY(raw.size() >= 20);
    int compared = 0;
    for (qsizetype c = 1; c < header.size(); ++c) {
        if (header[c].endsWith(RawSuffix)) {
            const QJsonArray texts = raw.value(header[c]).toArray();
            // Type guessing would turn a text such as "007" into 7, so these are compared
            // character by character.
            for (qsizetype r = 1; r < table.size(); ++r)
                QCOMPARE(texts[r - 1].toString(), table[r][c]);
            continue;
        }
        const QJsonObject column = numbers.value(header[c]).toObject();
        const QString kind = column.value(QStringLiteral("kind")).toString();
        // A single cell that is not a number makes pandas give the whole column another kind. An
        // entirely empty column is still "f", being all NaN.
        QVERIFY2(kind == QLatin1String("i") || kind == QLatin1String("f"),
                 qPrintable(header[c] + QStringLiteral(": ") + kind));
        const QJsonArray values = column.value(QStringLiteral("values")).toArray();
        for (qsizetype r = 1; r < table.size(); ++r) {
            const QString &written = table[r][c];
            const QJsonValue read = values[r - 1];
            // An empty cell has to come back as missing, not as zero.
            QVERIFY2(written.isEmpty() ? read.isNull() : near(read.toDouble(), written.toDouble(), 1e-12),
                     qPrintable(QStringLiteral("%1, row %2: %3").arg(header[c]).arg(r).arg(written)));
            compared += !written.isEmpty();
        }
    }
    // Counts the filled cells compared, so an export with nearly empty columns cannot pass.
    QVERIFY(compared > 100'000);
}

// The track at the altitude of every fix, never at sea level, within the times of its first and last point.
void TestExportConsumers::ogrinfoReadsTheTrackAtItsAltitudes()
{
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        QSKIP("no ogrinfo (gdal-bin)");
    const QString kml = exportTo(QStringLiteral("flight.kml"), ExportFormat::Kml);
    const ToolRun run = runTool(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), kml});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const QString out = QString::fromUtf8(run.out);

    const QList<QList<Point>> expected = pointsWithAltitude();
    QVERIFY(expected.size() >= 2);
    const QRegularExpressionMatch track =
        QRegularExpression(QStringLiteral("^  MULTILINESTRING Z (.*)$"), QRegularExpression::MultilineOption).match(out);
    QVERIFY2(track.hasMatch(), qPrintable(out.left(2000)));
    const QList<QList<QList<double>>> parts = wktParts(track.captured(1));
    QCOMPARE(parts.size(), expected.size());
    for (qsizetype s = 0; s < parts.size(); ++s) {
        QCOMPARE(parts[s].size(), expected[s].size());
        for (qsizetype i = 0; i < parts[s].size(); ++i) {
            const QList<double> &xyz = parts[s][i];
            const Point &p = expected[s][i];
            QCOMPARE(xyz.size(), 3);
            // WKT puts longitude first. 1e-7 of a degree is about a centimetre on the ground, and
            // matches the seven decimals of the KML.
            QVERIFY(std::abs(xyz[0] - p.lon) < 1e-7 && std::abs(xyz[1] - p.lat) < 1e-7);
            // Two decimals may round a height by 0.005 m; the rest is slack for binary fractions.
            // The altitude can be dereferenced because pointsWithAltitude kept no point without
            // one.
            QVERIFY2(std::abs(xyz[2] - *p.ele) < 0.006, qPrintable(QStringLiteral("%1 m, not %2 m").arg(xyz[2]).arg(*p.ele)));
            QVERIFY(xyz[2] > 100); // the simulated field is 140 m above the sea
        }
    }
    const auto dateTime = [&out](const char *field) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^  %1 \\(DateTime\\) = (\\S+ \\S+)\\+00$")
                                                                 .arg(QLatin1String(field)),
                                                             QRegularExpression::MultilineOption)
                                              .match(out);
        // ogrinfo marks UTC with "+00".
        const QDateTime read = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
        // fromString takes the text as local time. The date and time are relabelled as UTC here,
        // not converted, which would shift them by the machine's offset.
        return QDateTime(read.date(), read.time(), Qt::UTC).toMSecsSinceEpoch();
    };
    QCOMPARE(dateTime("begin"), expected.first().first().utcMs);
    QCOMPARE(dateTime("end"), expected.last().last().utcMs);
}

// KML to GPX: every point of the track at its own time, to the millisecond.
void TestExportConsumers::gpsbabelKeepsTheTimeOfEveryPoint()
{
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty())
        QSKIP("no gpsbabel");
    const QString kml = exportTo(QStringLiteral("babel.kml"), ExportFormat::Kml);
    const QString gpx = m_dir.filePath(QStringLiteral("babel.gpx"));
    // The time of each point exists in GPX as text with a fraction, so the converted file can be
    // read by the same readGpx as our own export.
    const ToolRun run = runTool(gpsbabel, {QStringLiteral("-i"), QStringLiteral("kml"), QStringLiteral("-f"), kml,
                                           QStringLiteral("-o"), QStringLiteral("gpx,gpxver=1.1"),
                                           QStringLiteral("-F"), gpx});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const Gpx converted = readGpx(readAll(gpx));

    const QList<QList<Point>> expected = pointsWithAltitude();
    QCOMPARE(converted.segments.size(), expected.size());
    for (qsizetype s = 0; s < expected.size(); ++s) {
        QCOMPARE(converted.segments[s].size(), expected[s].size());
        for (qsizetype i = 0; i < expected[s].size(); ++i) {
            const Point &got = converted.segments[s][i];
            const Point &p = expected[s][i];
            QCOMPARE(got.utcMs, p.utcMs);
            QVERIFY(std::abs(got.lat - p.lat) < 1e-7 && std::abs(got.lon - p.lon) < 1e-7);
            QVERIFY(got.ele && std::abs(*got.ele - *p.ele) < 0.006);
        }
    }
    // The start and finish placemarks arrive as waypoints. Their times are compared with the whole
    // track in m_gpx, because the first or last fix may lack an altitude and so be absent from
    // expected.
    QCOMPARE(converted.waypoints.size(), 2);
    QCOMPARE(converted.waypoints[0].utcMs, m_gpx.segments.first().first().utcMs);
    QCOMPARE(converted.waypoints[1].utcMs, m_gpx.segments.last().last().utcMs);
}

void TestExportConsumers::libreOfficeReadsTheNumbersAsNumbers_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("locale");
    // The locale must share the dialect's decimal sign: a comma in Russian, a point in English.
    // The dialect travels as an int and is cast back in the test.
    QTest::newRow("excel-ru in Russian") << int(CsvDialect::ExcelRu) << QStringLiteral("ru_RU.UTF-8");
    QTest::newRow("excel in English") << int(CsvDialect::Excel) << QStringLiteral("en_US.UTF-8");
}

// Opened as the import dialog offers it by default (a comma, a semicolon and a
// tab separate; the byte order mark picks UTF-8), in the locale of the dialect:
// every number a number cell of the value written, every name a text cell.
void TestExportConsumers::libreOfficeReadsTheNumbersAsNumbers()
{
    QFETCH(int, dialect);
    QFETCH(QString, locale);
    QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        soffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (soffice.isEmpty())
        QSKIP("no LibreOffice (libreoffice-calc-nogui)");
    const CsvDialect csv{CsvDialect::Kind(dialect)};
    // The dialect's name keeps the csv, the result and the profile of one data row apart from
    // those of the other.
    const QString name = QStringLiteral("sheet-") + CsvDialect::name(csv.kind());
    const QString path = exportTo(name + QStringLiteral(".csv"), ExportFormat::Csv, csv);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three are set because LC_ALL overrides LANG, and LANGUAGE can override the message
    // language; one inherited from the caller would otherwise win.
    for (const char *variable : {"LANG", "LC_ALL", "LANGUAGE"})
        environment.insert(QLatin1String(variable), locale);
    const QString home = m_dir.filePath(name + QStringLiteral("-home"));
    QVERIFY(QDir().mkpath(home));
    // LibreOffice keeps its profile, and GLib its settings, in the test's own folder.
    environment.insert(QStringLiteral("HOME"), home);
    // These take precedence over HOME where the caller has set them.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(QLatin1String(variable), home);
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // In the filter 44/59/9 are the character codes of the comma, the semicolon and the tab, and
    // 34 is the double quote. No language is named there, so the decimal sign comes from the
    // locale set above. The profile has to be given as a file URL.
    const ToolRun run =
        runTool(soffice,
                {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(home + QStringLiteral("/profile")).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--norestore"),
                 QStringLiteral("--infilter=Text - txt - csv (StarCalc):44/59/9,34,76"),
                 QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), m_dir.path(), path},
                environment);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const QList<QList<Cell>> sheet = readFods(m_dir.filePath(name + QStringLiteral(".fods")));

    const QList<QStringList> plain = csvTable(m_csv);
    QVERIFY(sheet.size() >= plain.size());
    const QStringList &header = plain.first();
    for (qsizetype c = 0; c < header.size(); ++c) {
        QCOMPARE(sheet[0][c].type, QStringLiteral("string"));
        QCOMPARE(sheet[0][c].text, header[c]);
    }
    int numbers = 0;
    for (qsizetype r = 1; r < plain.size(); ++r) {
        QVERIFY(sheet[r].size() >= header.size());
        for (qsizetype c = 1; c < header.size(); ++c) {
            const QString &written = plain[r][c];
            const Cell &cell = sheet[r][c];
            // The import may take such text for numbers and drop its leading zeros, so it is not
            // compared here.
            if (header[c].endsWith(RawSuffix))
                continue;
            // The type matters as much as the value: a number with the wrong decimal sign can turn
            // into a text or a date cell. An empty field must leave a cell with no type.
            const bool ok = written.isEmpty() ? cell.type.isEmpty()
                                              : cell.type == QLatin1String("float") &&
                                                    near(cell.value, written.toDouble(), 1e-12);
            QVERIFY2(ok, qPrintable(QStringLiteral("%1, row %2: %3 read as %4 %5")
                                        .arg(header[c]).arg(r).arg(written, cell.type, cell.text)));
            numbers += !written.isEmpty();
        }
    }
    QVERIFY(numbers > 100'000);
}

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestExportConsumers)
#include "tst_ExportConsumers.moc"
