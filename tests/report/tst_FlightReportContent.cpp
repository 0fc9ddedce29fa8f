/*
 * Writes a simulated two-minute flight to a capture file once, then gathers report contents from
 * it and checks them. The whole recording is compared with the flight summary that RecordingSeries
 * computes from the same file; a 30-second part is checked for its bounds, start, length and
 * charge. Both tests only read the file made by initTestCase(), which Qt Test runs first, skipping
 * the tests if it fails.
 */
#include "SimulatedFlight.h"
#include "capture/CaptureReader.h"
#include "report/FlightReportContent.h"
#include "session/RecordingSeries.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The expected start texts format this moment in local time, so they follow the time zone of the
// machine.
constexpr qint64 StartUtcMs = 1'797'429'802'000;
constexpr qint64 FlightMs = 120'000;

QString valueOf(const FlightReportContent &content, const QString &caption)
{
    for (const auto &[c, v] : content.summary()) {
        if (c == caption)
            return v;
    }
    return QStringLiteral("<none>");
}

// Serves km/h and volts as well as metres: 12.34 with one decimal and "м" gives "12.3 м". A
// missing value gives the "no data" text.
QString metres(const std::optional<double> &v, int decimals, const char *unit)
{
    return v ? QString::number(*v, 'f', decimals) + u' ' + QString::fromUtf8(unit) : QStringLiteral("нет данных");
}

} // namespace

// The report of a simulated flight's capture against what the program's own
// flight summary says of it, and a part of it kept to.
class TestFlightReportContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeRecordingSumsUpAsTheFlightDoes();
    void aRangeKeepsToItsPart();

private:
    // Opens a new reader on each call, so no two passes over the capture share one.
    std::unique_ptr<CaptureReader> reader() const { return std::make_unique<CaptureReader>(m_capture); }

    QTemporaryDir m_dir;
    QString m_capture;
};

void TestFlightReportContent::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    const QString error = SimulatedFlight::run(11, FlightMs).writeCapture(m_capture, StartUtcMs);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestFlightReportContent::wholeRecordingSumsUpAsTheFlightDoes()
{
    QString error;
    const std::optional<FlightReportContent> content =
        FlightReportContent::gather(reader(), m_capture, {}, AlarmSettings(), &error);
    QVERIFY2(content, qPrintable(error));
    const std::unique_ptr<CaptureReader> again = reader();
    const FlightSummary truth = RecordingSeries::load(*again)->flight().summary();
    // Without these values, two "no data" texts could match and the test would pass with nothing
    // measured. The uplink value is also dereferenced below.
    QVERIFY(truth.maxDistanceM && truth.maxSpeedKmh && truth.lowestUplinkRssi && truth.lowestCellV);
    QCOMPARE(valueOf(*content, QStringLiteral("Наибольшая высота")), metres(truth.maxAltitudeM, 1, "м"));
    QCOMPARE(valueOf(*content, QStringLiteral("Наибольшее удаление")), metres(truth.maxDistanceM, 0, "м"));
    QCOMPARE(valueOf(*content, QStringLiteral("Наибольшая скорость")), metres(truth.maxSpeedKmh, 1, "км/ч"));
    QCOMPARE(valueOf(*content, QStringLiteral("Наименьшее напряжение банки")), metres(truth.lowestCellV, 2, "В"));
    QCOMPARE(valueOf(*content, QStringLiteral("Наименьший сигнал")),
             QStringLiteral("на модели %1, на пульте %2").arg(*truth.lowestUplinkRssi).arg(*truth.lowestDownlinkRssi));
    QCOMPARE(valueOf(*content, QStringLiteral("Израсходовано")),
             QString::number(truth.chargeMah, 'f', 0) + QStringLiteral(" мА·ч"));
    QCOMPARE(valueOf(*content, QStringLiteral("Начало")),
             QDateTime::fromMSecsSinceEpoch(StartUtcMs).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    QCOMPARE(content->curves().size(), 4);
    for (const FlightReportContent::Curve &curve : content->curves())
        QVERIFY2(!curve.pieces.isEmpty(), qPrintable(curve.title));
    QVERIFY(content->fixes().size() > 50);
}

void TestFlightReportContent::aRangeKeepsToItsPart()
{
    const ReportRange range{40'000, 70'000};
    QString error;
    const std::optional<FlightReportContent> part =
        FlightReportContent::gather(reader(), m_capture, range, AlarmSettings(), &error);
    QVERIFY2(part, qPrintable(error));
    QCOMPARE(part->lengthMs(), qint64(30'000));
    QCOMPARE(valueOf(*part, QStringLiteral("Длительность")), QStringLiteral("0:00:30"));
    QCOMPARE(valueOf(*part, QStringLiteral("Начало")),
             QDateTime::fromMSecsSinceEpoch(StartUtcMs + 40'000).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    // An empty list would pass the loop below unchecked.
    QVERIFY(!part->fixes().empty());
    // Fixes keep time counted from the start of the recording, while curve points count from the
    // start of the range: the moment 45,000 is a fix time of 45,000 but an x of 5,000.
    for (const FlightTrack::Fix &fix : part->fixes())
        QVERIFY(range.contains(fix.timeMs));
    for (const FlightReportContent::Curve &curve : part->curves()) {
        for (const QList<QPointF> &piece : curve.pieces) {
            for (const QPointF &p : piece)
                QVERIFY2(p.x() >= 0 && p.x() <= 30'000, qPrintable(curve.title));
        }
    }
    // Charge adds up over the flight: the part used less than the whole.
    const std::optional<FlightReportContent> whole =
        FlightReportContent::gather(reader(), m_capture, {}, AlarmSettings(), &error);
    QVERIFY(whole);
    // Keeps what stands before the first space, which is the number without its unit.
    const double partMah = valueOf(*part, QStringLiteral("Израсходовано")).section(u' ', 0, 0).toDouble();
    const double wholeMah = valueOf(*whole, QStringLiteral("Израсходовано")).section(u' ', 0, 0).toDouble();
    QVERIFY2(partMah > 0 && partMah < wholeMah, qPrintable(QStringLiteral("%1 of %2").arg(partMah).arg(wholeMah)));
}

QTEST_GUILESS_MAIN(TestFlightReportContent)
#include "tst_FlightReportContent.moc"
