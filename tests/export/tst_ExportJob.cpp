// A simulated flight, captured, exported to each format and read back against
// what the simulator says it sent: the csv rows carry the flight state of their
// record, the GPX and KML tracks follow the GPS fixes and validate, the JSON
// lines hold every frame at the time it arrived.

#include "ExportTestFiles.h"
#include "SimulatedFlight.h"

#include "export/CsvExporter.h"
#include "export/ExportJob.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using namespace ExportTestFiles;

namespace {

// Past the cold start, a lost fix and the landing.
constexpr qint64 FlightMs = 610'000;
// The hub carries 1/10000 of a minute.
constexpr double DegreeTolerance = 2e-6;
// One unit of the second decimal, with slack because 0.01 has no exact binary form and a
// difference of one unit may come out slightly larger.
constexpr double HundredthTolerance = 0.0101;

// The GPS updates the simulator sent with a fix, each marked when it follows one without.
struct Fix
{
    // Points into the flight's own list, so the flight must outlive the result and its truths must
    // stay unchanged.
    const SimulatedFlight::Truth *truth;
    // Also true for the very first fix, which has no fix before it.
    bool afterLoss;
};

// Goes through the GPS updates in the order sent; other groups do not touch hadFix. Updates with
// fix 0, 1, 1, 0, 1 give three results whose afterLoss is true, false, true.
QList<Fix> fixes(const SimulatedFlight &flight)
{
    QList<Fix> result;
    bool hadFix = false;
    for (const SimulatedFlight::Truth &t : flight.truths) {
        if (t.group != "gps")
            continue;
        const bool fix = t.values.at("fix") == 1;
        if (fix)
            result << Fix{&t, !hadFix};
        hadFix = fix;
    }
    return result;
}

} // namespace

// initTestCase simulates the flight and writes it as a capture; the tests export that capture and
// compare the result with m_flight, what the simulator recorded as sent. The KML and the csv
// dialects are instead compared with the GPX and the plain csv, which have their own tests against
// the simulator.
class TestExportJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvHeaderNamesEveryColumnAsBefore();
    void csvRowsCarryTheFlightStateOfTheirRecord();
    void csvDialectsHoldTheSameValues_data();
    void csvDialectsHoldTheSameValues();
    void gpxFollowsEveryFixAndValidates();
    void kmlDrawsTheSameTrack();
    void jsonLinesHoldEveryFrameAtItsTime();
    void flightWithoutFixGivesAValidEmptyTrack();
    void failureLeavesTheTargetAlone();

private:
    // Gives the file's contents or, on failure, "begin: " or "finish: " with the error, which then
    // appears in the comparison that fails. The file stays in m_dir under its name, where xmllint
    // looks for it.
    QByteArray exported(ExportFormat::Kind format, const QString &capture, const QString &name,
                        CsvDialect dialect = {});

    QTemporaryDir m_dir;
    // Kept whole after the capture is written: its truths, frames and links are the expected
    // values of the later tests.
    SimulatedFlight m_flight;
    QString m_capture;
};

void TestExportJob::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_flight = SimulatedFlight::run(1, FlightMs);
    m_capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    // An empty string means success; otherwise the comparison prints what went wrong.
    QCOMPARE(m_flight.writeCapture(m_capture, StartUtcMs), QString());
}

QByteArray TestExportJob::exported(ExportFormat::Kind format, const QString &capture, const QString &name,
                                   CsvDialect dialect)
{
    const QString target = m_dir.filePath(name);
    ExportJob job(std::make_unique<CaptureReader>(capture), capture, format, QString());
    job.setCsvDialect(dialect);
    QString error;
    if (!job.begin(target, &error))
        return "begin: " + error.toUtf8();
    job.run();
    if (!job.finish(&error))
        return "finish: " + error.toUtf8();
    return readAll(target);
}

// Every column keeps its name, unit and place, whatever the catalog they are made from.
void TestExportJob::csvHeaderNamesEveryColumnAsBefore()
{
    // Written out in full rather than built from the column catalog, so that a change in the
    // catalog cannot change both sides at once. Names with a comma, such as the battery voltage,
    // stand in quotes as the csv needs.
    const char *const expected =
        "время,мс,Номер пакета,RSSI TX (текст таблицы),RSSI RX (текст таблицы),A1 (текст таблицы),"
        "A2 (текст таблицы),Амперы (текст таблицы),Высота (текст таблицы),Скорость (текст таблицы),"
        "Обороты (текст таблицы),Топливо (текст таблицы),Курс (текст таблицы),Широта (текст таблицы),"
        "Долгота (текст таблицы),E\\W (текст таблицы),N\\S (текст таблицы),GPS Выс (текст таблицы),"
        "Темп1 (текст таблицы),Темп2 (текст таблицы),ACC X (текст таблицы),ACC Y (текст таблицы),"
        "ACC Z (текст таблицы),GPS Год (текст таблицы),GPS Мес (текст таблицы),GPS День (текст таблицы),"
        "\"напряжение батареи, В\",\"ток, А\",\"высота баро, м\",\"высота над стартом, м\","
        "\"вертикальная скорость, м/с\",\"высота GPS, м\",\"высота над домом, м\","
        "\"скорость над землёй, км/ч\",\"курс, °\",\"расстояние до дома, м\",\"пеленг от дома, °\","
        "\"температура 1, °C\",\"температура 2, °C\",\"обороты, об/мин\",\"топливо, %\","
        "\"ускорение X, g\",\"ускорение Y, g\",\"ускорение Z, g\",A1,A2,RSSI приёмника модели,"
        "RSSI модуля передатчика,\"широта, °\",\"долгота, °\",GPS фикс,\"израсходовано, мА·ч\","
        "элементов,\"мин. элемент, В\",\"сумма элементов, В\"";
    QCOMPARE(QString::fromUtf8(CsvExporter::header()), QString::fromUtf8(expected));
}

void TestExportJob::csvRowsCarryTheFlightStateOfTheirRecord()
{
    const QStringList lines =
        QString::fromUtf8(exported(ExportFormat::Csv, m_capture, QStringLiteral("f.csv")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 1000);
    const QStringList header = csvFields(lines.first());
    // Finds a column by its name, so a moved column does not break this test. A missing one gives
    // -1, caught below before it is used as an index.
    const auto column = [&](const char *name) { return header.indexOf(QString::fromUtf8(name)); };
    const int time = column("время"), ms = column("мс"), number = column("Номер пакета");
    const int lat = column("широта, °"), lon = column("долгота, °"), fix = column("GPS фикс");
    const int gpsAlt = column("высота GPS, м"), baro = column("высота баро, м"), current = column("ток, А");
    for (const int c : {time, ms, number, lat, lon, fix, gpsAlt, baro, current})
        QVERIFY(c >= 0);

    // The state at a record comes from the groups completed before its chunk,
    // or also from one completed in that very chunk, or from a group under
    // way: a record can come between a group's frames.
    std::map<std::string, std::vector<const SimulatedFlight::Truth *>> byGroup;
    // The searches below are binary, so the truths of each group must be in time order.
    for (const SimulatedFlight::Truth &t : m_flight.truths)
        byGroup[t.group].push_back(&t);
    // Tries up to three truths: the last one before the record, the last at or before it, and the
    // first after it. With truths at 100, 300 and 500, a record at 300 may match any of the three,
    // and one at 200 may match 100 or 300. A record at 50 is first tried with a null pointer,
    // meaning no group completed yet, then with 100. The matcher must therefore accept null.
    const auto matchesOneOf = [&](qint64 at, const std::string &group, auto &&matches) {
        const std::vector<const SimulatedFlight::Truth *> &list = byGroup[group];
        // lower_bound stops at the first truth not earlier than the record, so the one before it
        // is strictly earlier; upper_bound below also passes over the truths of the same
        // millisecond.
        const auto before =
            std::lower_bound(list.begin(), list.end(), at,
                             [](const SimulatedFlight::Truth *t, qint64 ms) { return t->ms < ms; });
        const auto upTo =
            std::upper_bound(list.begin(), list.end(), at,
                             [](qint64 ms, const SimulatedFlight::Truth *t) { return ms < t->ms; });
        return matches(before == list.begin() ? nullptr : *(before - 1)) ||
               matches(upTo == list.begin() ? nullptr : *(upTo - 1)) ||
               (upTo != list.end() && matches(*upTo));
    };

    int checked = 0;
    QStringList failures;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = csvFields(lines[i]);
        QCOMPARE(f.size(), header.size());
        // Records are numbered from 1 without gaps, so the number equals the line's index after
        // the header.
        QCOMPARE(f[number].toLongLong(), qint64(i));
        // The time column is absolute; subtracting the start brings it to the simulator's clock,
        // in which the truths are given.
        const qint64 receivedMs =
            QDateTime::fromString(f[time], Qt::ISODateWithMs).toMSecsSinceEpoch() - StartUtcMs;
        // The counter moves in steps of 10 ms, rounded down: a record received at 1234 has 1230.
        QCOMPARE(f[ms].toLongLong(), receivedMs - receivedMs % 10);

        // Before any GPS group the latitude must be empty and the fix 0. For an update without a
        // fix the flag alone is compared, as the coordinates say nothing then. With a fix, both
        // coordinates have to come from the same update.
        const bool gpsOk = matchesOneOf(receivedMs, "gps", [&](const SimulatedFlight::Truth *t) {
            if (!t)
                return f[lat].isEmpty() && f[fix] == QLatin1String("0");
            if (t->values.at("fix") != 1)
                return f[fix] == QLatin1String("0");
            return f[fix] == QLatin1String("1") &&
                   std::abs(f[lat].toDouble() - t->values.at("lat")) <= DegreeTolerance &&
                   std::abs(f[lon].toDouble() - t->values.at("lon")) <= DegreeTolerance;
        });
        // Altitude and current are matched in separate calls, so in a record that falls between
        // the frames of a group one may already be new while the other is still old.
        const auto near = [&](int column, const char *name, double tolerance) {
            return matchesOneOf(receivedMs, "fast", [&](const SimulatedFlight::Truth *t) {
                return t ? std::abs(f[column].toDouble() - t->values.at(name)) <= tolerance
                         : f[column].isEmpty();
            });
        };
        // The current is allowed half a tenth of an ampere, with a little slack for binary
        // fractions.
        const bool fastOk = near(baro, "alt", HundredthTolerance) && near(current, "current", 0.051);
        // Collects up to five bad rows and goes on, so that a failure shows whether one row is off
        // or many.
        if ((!gpsOk || !fastOk) && failures.size() < 5)
            failures << QStringLiteral("row %1 at %2 ms: %3").arg(i).arg(receivedMs).arg(lines[i]);
        ++checked;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY(checked > 1000);
}

void TestExportJob::csvDialectsHoldTheSameValues_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("decimalPoint");
    // The plain row runs the same comparison on the default dialect, which must come out unmarked
    // and unchanged.
    QTest::newRow("plain") << int(CsvDialect::Plain) << QStringLiteral(",") << QStringLiteral(".");
    QTest::newRow("excel") << int(CsvDialect::Excel) << QStringLiteral(",") << QStringLiteral(".");
    QTest::newRow("excel-ru") << int(CsvDialect::ExcelRu) << QStringLiteral(";") << QStringLiteral(",");
}

// The same fields in every dialect, the numbers with its decimal point; every
// column named once; the spreadsheet ones marked as UTF-8.
void TestExportJob::csvDialectsHoldTheSameValues()
{
    QFETCH(int, dialect);
    QFETCH(QString, separator);
    QFETCH(QString, decimalPoint);
    const CsvDialect::Kind kind = CsvDialect::Kind(dialect);
    // Static, so the plain export is made for the first data row and reused for the others. This
    // works because m_capture is the same for all of them.
    static const QStringList plain =
        QString::fromUtf8(exported(ExportFormat::Csv, m_capture, QStringLiteral("plain.csv")))
            .split(u'\n', Qt::SkipEmptyParts);
    QByteArray bytes = exported(ExportFormat::Csv, m_capture, QStringLiteral("dialect.csv"), CsvDialect(kind));
    const QByteArray bom("\xEF\xBB\xBF");
    QCOMPARE(bytes.startsWith(bom), kind != CsvDialect::Plain);
    if (bytes.startsWith(bom))
        bytes.remove(0, bom.size());
    // A second mark would survive the removal and stick to the first column's name.
    QVERIFY(!bytes.startsWith(bom));
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), plain.size());

    const QStringList header = csvFields(lines.first(), separator.at(0));
    // Compared after the quotes are taken off: a name with a comma needs them in one dialect and
    // not in the one separated by semicolons.
    QCOMPARE(header, csvFields(plain.first()));
    QCOMPARE(QSet<QString>(header.begin(), header.end()).size(), header.size());
    // The time, the counter, the number and the table's text are the same in every dialect.
    const int numbersFrom = int(header.indexOf(QStringLiteral("напряжение батареи, В")));
    QVERIFY(numbersFrom > 3);
    int decimals = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = csvFields(lines[i], separator.at(0));
        QStringList expected = csvFields(plain[i]);
        QCOMPARE(f.size(), expected.size());
        for (qsizetype c = numbersFrom; c < expected.size(); ++c) {
            // Counted before the replacement, since afterwards a Russian row has no point left to
            // find. The total shows that the decimal sign was really put to the test.
            decimals += expected[c].contains(u'.');
            expected[c].replace(u'.', decimalPoint);
        }
        // Compares the whole row, so the time, the number and the text columns are covered along
        // with the converted ones.
        QCOMPARE(f, expected);
    }
    QVERIFY(decimals > 1000);
}

void TestExportJob::gpxFollowsEveryFixAndValidates()
{
    const QByteArray bytes = exported(ExportFormat::Gpx, m_capture, QStringLiteral("f.gpx"));
    // exported has already finished the file on disk, which is what xmllint reads. An empty result
    // means no complaint.
    const QString lint = xmllint(m_dir.filePath(QStringLiteral("f.gpx")), QStringLiteral(GPX_SCHEMA));
    QVERIFY2(lint.isEmpty(), qPrintable(lint));

    const Gpx gpx = readGpx(bytes);
    const QList<Fix> expected = fixes(m_flight);
    QList<Point> points;
    int segmentStarts = 0;
    // The segments are laid end to end to be compared with the flat list of fixes; their borders
    // are checked afterwards by number.
    for (const QList<Point> &segment : gpx.segments) {
        QVERIFY(!segment.isEmpty());
        points += segment;
    }
    // Must hold before the loop, which indexes both lists with the same i.
    QCOMPARE(points.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Point &p = points[i];
        const SimulatedFlight::Truth &t = *expected[i].truth;
        QVERIFY2(std::abs(p.lat - t.values.at("lat")) <= DegreeTolerance, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(p.lon - t.values.at("lon")) <= DegreeTolerance, qPrintable(QString::number(i)));
        QCOMPARE(p.utcMs, StartUtcMs + t.ms);
        // A fix regained has no altitude yet: the one sent before it came without a fix.
        QCOMPARE(p.ele.has_value(), !expected[i].afterLoss);
        if (p.ele)
            QVERIFY(std::abs(*p.ele - t.values.at("gps_alt")) <= HundredthTolerance);
        // Every fix after a loss opens a segment, the first fix of the flight included: fix 1, 1,
        // 0, 1 makes two.
        segmentStarts += expected[i].afterLoss;
    }
    QCOMPARE(gpx.segments.size(), segmentStarts);
    QVERIFY(segmentStarts >= 2); // the flight loses its fix once

    QCOMPARE(gpx.waypoints.size(), 2);
    QCOMPARE(gpx.waypoints[0].name, QStringLiteral("Старт"));
    QCOMPARE(gpx.waypoints[1].name, QStringLiteral("Финиш"));
    QCOMPARE(gpx.waypoints[0].utcMs, points.first().utcMs);
    QCOMPARE(gpx.waypoints[1].lat, points.last().lat);
    QCOMPARE(gpx.waypoints[1].lon, points.last().lon);
    // Both sides are optional, so a last point without an altitude needs a waypoint without one.
    QCOMPARE(gpx.waypoints[1].ele, points.last().ele);
}

// Each stretch of the GPX with an altitude, point for point with its time; the
// fix regained before its altitude is left out rather than put at sea level.
void TestExportJob::kmlDrawsTheSameTrack()
{
    // The GPX serves as the reference here because its own test compares it with the simulator fix
    // by fix.
    const Gpx gpx = readGpx(exported(ExportFormat::Gpx, m_capture, QStringLiteral("k.gpx")));
    const QByteArray kml = exported(ExportFormat::Kml, m_capture, QStringLiteral("k.kml"));
    const QString lint = xmllint(m_dir.filePath(QStringLiteral("k.kml")));
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
    QVERIFY(kml.contains("xmlns=\"http://www.opengis.net/kml/2.2\""));
    QVERIFY(kml.contains("xmlns:gx=\"http://www.google.com/kml/ext/2.2\""));

    QList<QStringList> tracks;
    QStringList placemarks, placemarkModes;
    QList<QList<qint64>> times;
    QXmlStreamReader xml(kml);
    // Tells a placemark's own coordinates and altitude mode from those of other geometry. It is
    // set when a Point opens and cleared by the next Placemark, not at the Point's end.
    bool inPoint = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.qualifiedName();
        if (name == QLatin1String("Placemark") || name == QLatin1String("Point")) {
            inPoint = name == QLatin1String("Point");
        } else if (name == QLatin1String("gx:Track")) {
            tracks << QStringList();
            times << QList<qint64>();
        } else if (name == QLatin1String("altitudeMode") && inPoint) {
            placemarkModes << xml.readElementText();
        } else if (name == QLatin1String("coordinates") && inPoint) {
            placemarks << xml.readElementText();
        } else if (name == QLatin1String("when") && !tracks.isEmpty()) {
            times.last() << QDateTime::fromString(xml.readElementText(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        } else if (name == QLatin1String("gx:coord")) {
            // gx:coord separates its numbers with spaces and coordinates with commas. "30 60 140"
            // becomes "30,60,140", so both can be compared with kmlText.
            tracks.last() << xml.readElementText().split(u' ').join(u',');
        }
    }
    // A parse error also ends the loop, so without this check a file cut short would look like one
    // with fewer points.
    QVERIFY(!xml.hasError());
    // Longitude first, seven decimals for degrees and two for metres. The comparison is of text,
    // so a change in the exporter's precision fails here even when the value is the same.
    const auto kmlText = [](const Point &p) {
        QString text = QString::number(p.lon, 'f', 7) + u',' + QString::number(p.lat, 'f', 7);
        return p.ele ? text + u',' + QString::number(*p.ele, 'f', 2) : text;
    };
    QList<QStringList> expectedTracks;
    QList<QList<qint64>> expectedTimes;
    for (const QList<Point> &segment : gpx.segments) {
        QStringList coordinates;
        QList<qint64> at;
        for (const Point &p : segment) {
            if (p.ele) {
                coordinates << kmlText(p);
                at << p.utcMs;
            }
        }
        // At most one point of a segment may lack an altitude; otherwise the filter above could
        // hide a track that is mostly missing.
        QVERIFY(segment.size() - coordinates.size() <= 1);
        // A stretch with a single altitude draws no line, and the KML leaves out its times
        // together with its coordinates.
        if (coordinates.size() >= 2) {
            expectedTracks << coordinates;
            expectedTimes << at;
        }
    }
    QVERIFY(expectedTracks.size() >= 2);
    QCOMPARE(tracks, expectedTracks);
    QCOMPARE(times, expectedTimes);
    // Taken from the whole GPX, not from the filtered stretches, so either end may be without an
    // altitude. That is why kmlText and mode both handle the case.
    const Point &start = gpx.segments.first().first();
    const Point &end = gpx.segments.last().last();
    QCOMPARE(placemarks, (QStringList{kmlText(start), kmlText(end)}));
    // A point without a height stands on the ground, not at sea level.
    const auto mode = [](const Point &p) { return p.ele ? QStringLiteral("absolute") : QStringLiteral("clampToGround"); };
    QCOMPARE(placemarkModes, (QStringList{mode(start), mode(end)}));
}

void TestExportJob::jsonLinesHoldEveryFrameAtItsTime()
{
    const QList<QByteArray> lines =
        exported(ExportFormat::Jsonl, m_capture, QStringLiteral("f.jsonl")).split('\n');
    QCOMPARE(lines.last(), QByteArray()); // every line ends
    QStringList hubGot, linkGot, hubSent, linkSent;
    qint64 previousMs = 0;
    // The last element is the empty piece after the final line break, so the loop stops one short
    // of it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(lines[i], &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, lines[i].constData());
        const qint64 ms = o.value(QStringLiteral("ms")).toInteger();
        // Frames of one chunk may share a millisecond, so equal times pass and a step back does
        // not.
        QVERIFY(ms >= previousMs);
        previousMs = ms;
        QCOMPARE(QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs)
                     .toMSecsSinceEpoch(),
                 StartUtcMs + ms);
        const auto number = [&o](const char *key) {
            return QString::number(o.value(QLatin1String(key)).toInt());
        };
        // Hub and link frames go to separate lists because the simulator keeps them apart; how the
        // two are interleaved is held by the time check alone.
        if (o.value(QStringLiteral("type")) == QStringLiteral("hub"))
            hubGot << QString::number(ms) + u' ' + number("id") + u' ' + number("value");
        else
            linkGot << QStringList{QString::number(ms), number("a1"), number("a2"), number("uplink_rssi"),
                                   number("downlink_rssi")}
                           .join(u' ');
    }
    for (const SimulatedFlight::Frame &s : m_flight.frames)
        hubSent << QStringLiteral("%1 %2 %3").arg(s.ms).arg(s.id).arg(qint16(s.value));
    for (const SimulatedFlight::Link &s : m_flight.links)
        linkSent << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(s.ms)
                        .arg(s.a1)
                        .arg(s.a2)
                        .arg(s.uplinkRssi)
                        .arg(s.downlinkRssi);
    // Comparing whole lists catches a frame that is lost, doubled or out of order, not just a
    // wrong value.
    QCOMPARE(hubGot, hubSent);
    QCOMPARE(linkGot, linkSent);
}

void TestExportJob::flightWithoutFixGivesAValidEmptyTrack()
{
    // Three seconds end before the receiver has its first fix. The loop below confirms this, so a
    // change in the simulator fails here and not in the export checks.
    const SimulatedFlight start = SimulatedFlight::run(1, 3000);
    for (const SimulatedFlight::Truth &t : start.truths)
        QVERIFY(t.group != "gps" || t.values.at("fix") == 0);
    const QString capture = m_dir.filePath(QStringLiteral("cold.dtlog"));
    QCOMPARE(start.writeCapture(capture, StartUtcMs), QString());
    const QByteArray bytes = exported(ExportFormat::Gpx, capture, QStringLiteral("cold.gpx"));
    const QString lint = xmllint(m_dir.filePath(QStringLiteral("cold.gpx")), QStringLiteral(GPX_SCHEMA));
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
    // With no points there must be neither waypoints nor a track, not even an empty one, and the
    // file still has to satisfy the schema.
    QVERIFY(!bytes.contains("<wpt") && !bytes.contains("<trk"));
}

// A target in a folder that does not exist, and one that is a folder.
void TestExportJob::failureLeavesTheTargetAlone()
{
    QString error;
    ExportJob missing(std::make_unique<CaptureReader>(m_capture), m_capture, ExportFormat::Csv, QString());
    const QString nowhere = m_dir.filePath(QStringLiteral("no/such/out.csv"));
    QVERIFY(!missing.begin(nowhere, &error));
    // Compares just the beginning: the rest of the message is the reason and may differ from
    // system to system.
    QVERIFY2(error.startsWith(QStringLiteral("не удалось записать ") + nowhere), qPrintable(error));

    ExportJob folder(std::make_unique<CaptureReader>(m_capture), m_capture, ExportFormat::Csv, QString());
    // A folder is refused at begin, before any record is read, and with a fixed reason, so the
    // full message can be compared.
    QVERIFY(!folder.begin(m_dir.path(), &error));
    QCOMPARE(error, QStringLiteral("не удалось записать ") + m_dir.path() + QStringLiteral(": это каталог"));

    // Abandoned half way: the old file stays, no temporary file is left.
    const QString target = m_dir.filePath(QStringLiteral("kept.csv"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Hidden files are listed too, since a temporary file may have a name starting with a dot. The
    // list is taken after the old file is written, so that one counts as present.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    {
        // The scope ends the job without finish being called; its destructor has to remove what
        // was written so far, which is why the checks stand after the closing brace.
        ExportJob job(std::make_unique<CaptureReader>(m_capture), m_capture, ExportFormat::Csv, QString());
        QVERIFY(job.begin(target, &error));
        QVERIFY(job.step(100));
    }
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

// Needs no display: the application object is a QCoreApplication.
QTEST_GUILESS_MAIN(TestExportJob)
#include "tst_ExportJob.moc"
