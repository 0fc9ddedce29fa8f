#include "ReceiverSimulator.h"
#include "SimulatedFlight.h"
#include "StreamSink.h"
#include "WalkAway.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "core/DefaultTemplate.h"
#include "core/SilentView.h"
#include "series/SeriesStore.h"
#include "session/RecordingSeries.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int WalkSeconds = 320;

// The simulator program's own walk-away, written as a raw capture with the truth beside it.
QString runWalkAway(const QTemporaryDir &dir, QString *truthPath)
{
    const QString capture = dir.filePath(QStringLiteral("walk.bin"));
    *truthPath = dir.filePath(QStringLiteral("truth.txt"));
    QProcess sim;
    sim.start(QStringLiteral(DTELEMETRY_SIM),
              {QStringLiteral("--walk-away"), QStringLiteral("--duration"), QString::number(WalkSeconds),
               QStringLiteral("--output"), capture, QStringLiteral("--truth"), *truthPath});
    if (!sim.waitForFinished(60000) || sim.exitCode() != 0)
        return QString();
    return capture;
}

// Seeks the replay to its end, as a user would before reading its curves.
void playToTheEnd(ReplaySource &replay)
{
    replay.pause();
    replay.seek(replay.durationMs());
    replay.finishSeek();
}

// Replays `capture` in `session`, the default template on, to its end; the error's text, or empty.
QString replayToTheEnd(TelemetrySession &session, const QString &capture)
{
    session.setTemplateText(DefaultTemplate::outputText());
    QString error;
    if (!session.startReplay(capture, &error))
        return error;
    if (!session.replay())
        return QStringLiteral("no replay");
    playToTheEnd(*session.replay());
    return QString();
}

// The distances the simulator walked, one per GPS update, in order.
std::vector<double> truthDistances(const QString &path)
{
    std::vector<double> distances;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return distances;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.startsWith("truth gps "))
            continue;
        for (const QByteArray &field : line.split(' ')) {
            if (field.startsWith("distance="))
                distances.push_back(field.mid(9).toDouble());
        }
    }
    return distances;
}

// The simulator's writes, each a read of the capture at its time.
struct CaptureSink : dtsim::StreamSink
{
    CaptureSink(const dtsim::ReceiverSimulator &sim, CaptureWriter &writer) : sim(sim), writer(writer) {}
    void write(const std::uint8_t *data, std::size_t size) override
    {
        writer.append(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                      sim.timeUs() / 1000);
    }
    const dtsim::ReceiverSimulator &sim;
    CaptureWriter &writer;
};

// Every sample of every curve, and each break, as comparable lines.
QStringList samples(const SeriesStore &store)
{
    QStringList lines;
    for (int i = 0; i < store.count(); ++i) {
        const Series &series = store.series(i);
        lines << series.id() +
                     QStringLiteral(": %1 samples, %2 pieces").arg(series.size()).arg(series.pieceCount());
        for (qint64 k = 0; k < series.size(); ++k)
            lines << QStringLiteral("%1 %2 %3").arg(series.id()).arg(series.timeAt(k)).arg(series.valueAt(k));
    }
    return lines;
}

// The simulator's flight of `seconds` as a capture at `path`; empty when written.
QString writeFlight(const QString &path, qint64 seconds)
{
    CaptureWriter writer;
    if (!writer.open(path, QStringLiteral("sim"), 1'797'000'000'000, 0))
        return QStringLiteral("not opened");
    dtsim::ReceiverSimulator sim(3);
    CaptureSink sink(sim, writer);
    sim.runUntil(seconds * 1'000'000, sink);
    return writer.close();
}

QStringList points(const RangeCheckReport &report)
{
    QStringList lines{report.text()};
    for (const RangeCheckReport::Point &p : report.points())
        lines << QStringLiteral("%1 %2 %3").arg(p.distanceM).arg(p.uplinkRssi).arg(p.downlinkRssi);
    return lines;
}

} // namespace

class TestRecordingSeries : public QObject
{
    Q_OBJECT

private slots:
    void walkAwayThroughTheCore();
    void sameCurvesAsTheReplayPlayedToItsEnd();
    void curvesReadByTheChosenSender();
    void replayHoldsTheCurvesReadAheadOnce();
};

// Each signal strength falls 1 step every 7 m from its level at home, with
// ±2 steps of noise: it first drops below 45 within a few noisy steps of
// where its mean does, and the link is usable up to where the weaker one,
// the downlink, stays at 45.
void TestRecordingSeries::walkAwayThroughTheCore()
{
    QTemporaryDir dir;
    QString truthPath;
    const QString capture = runWalkAway(dir, &truthPath);
    QVERIFY(!capture.isEmpty());
    CaptureReader reader(capture);
    QVERIFY(reader.isValid());
    const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(reader);

    using Walk = dtsim::WalkAway;
    const double noiseM = 2.5 * Walk::MetresPerStep;
    const double uplinkAt = Walk::distanceAtLevel(Walk::UplinkAtHome, 45);
    const double downlinkAt = Walk::distanceAtLevel(Walk::DownlinkAtHome, 45);
    const RangeCheckReport &report = recording->rangeCheck();
    QCOMPARE(report.threshold(), 45);
    QVERIFY(report.uplinkFirstBelowM());
    QVERIFY(report.downlinkFirstBelowM());
    QVERIFY(report.farthestUsableM());
    QVERIFY2(std::abs(*report.uplinkFirstBelowM() - uplinkAt) < noiseM, qPrintable(report.text()));
    QVERIFY2(std::abs(*report.downlinkFirstBelowM() - downlinkAt) < noiseM, qPrintable(report.text()));
    QVERIFY2(std::abs(*report.farthestUsableM() - downlinkAt) < noiseM, qPrintable(report.text()));
    QVERIFY(*report.downlinkFirstBelowM() < *report.uplinkFirstBelowM());

    // A point for each link frame while the fix is fresh: the whole walk, about 28 a second.
    const double walked = Walk::distance(WalkSeconds);
    QVERIFY(report.points().size() > std::size_t(25 * (WalkSeconds - 2)));
    for (const RangeCheckReport::Point &p : report.points())
        QVERIFY(p.distanceM >= 0 && p.distanceM <= walked + 1);

    // The distance curve is the simulator's walk, one sample per GPS update, without a break.
    const std::vector<double> truth = truthDistances(truthPath);
    const SeriesStore &store = recording->store();
    const Series &distance = store.series(store.indexOf(QStringLiteral("flight.distanceToHome")));
    QCOMPARE(distance.size(), qint64(truth.size()));
    QCOMPARE(distance.pieceCount(), qint64(1));
    for (qint64 i = 0; i < distance.size(); ++i)
        QVERIFY2(std::abs(distance.valueAt(i) - truth[std::size_t(i)]) < 1.0,
                 qPrintable(QStringLiteral("sample %1: %2 m, walked %3 m")
                                .arg(i)
                                .arg(distance.valueAt(i))
                                .arg(truth[std::size_t(i)])));
}

// The curves read ahead of a replay are the ones the replay's own core
// collects by playing the whole recording.
void TestRecordingSeries::sameCurvesAsTheReplayPlayedToItsEnd()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("flight.dtlog"));
    QCOMPARE(writeFlight(capture, 150), QString());
    CaptureReader reader(capture);
    QVERIFY(reader.isValid());
    const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(reader);
    QVERIFY(recording->store().sampleCount() > 10000);

    SilentView view;
    TelemetrySession session(view);
    QCOMPARE(replayToTheEnd(session, capture), QString());
    QCOMPARE(samples(recording->store()), samples(session.series().store()));
    QCOMPARE(points(recording->rangeCheck()), points(session.series().rangeCheck()));
}

// A Betaflight flight read as FrSky's sensors has no controller curves,
// read as Betaflight (or recognised) it has: the curves read ahead are the
// ones the replay collects under the same choice, and a new choice during
// the replay reads them again.
void TestRecordingSeries::curvesReadByTheChosenSender()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("betaflight.dtlog"));
    QCOMPARE(SimulatedFlight::betaflight(5, 30000).writeCapture(capture, 1'797'000'000'000), QString());
    const QString satellites = QStringLiteral("flight.satellites");

    for (const Sender choice : {Sender::FrSkySensors, Sender::Betaflight, Sender::Auto}) {
        SilentView view;
        TelemetrySession session(view);
        session.flight().setSender(choice);
        QString error;
        QVERIFY2(session.startReplay(capture, &error), qPrintable(error));
        const RecordingSeries *recording = session.recordingSeries();
        QVERIFY(recording);
        QCOMPARE(recording->store().indexOf(satellites) >= 0, choice != Sender::FrSkySensors);
        playToTheEnd(*session.replay());
        QCOMPARE(samples(recording->store()), samples(session.series().store()));
    }

    SilentView view;
    TelemetrySession session(view);
    session.flight().setSender(Sender::FrSkySensors);
    QString error;
    QVERIFY2(session.startReplay(capture, &error), qPrintable(error));
    QVERIFY(session.recordingSeries()->store().indexOf(satellites) < 0);
    QSignalSpy ready(&session, &TelemetrySession::recordingSeriesReady);
    session.setSender(Sender::Betaflight);
    QCOMPARE(session.flight().sender().choice(), Sender::Betaflight);
    QVERIFY(ready.wait(20000));
    QVERIFY(session.recordingSeries());
    QVERIFY(session.recordingSeries()->store().indexOf(satellites) >= 0);
}

// The replay's own curves and range check keep no second copy of the ones
// read ahead, and what they share outlives the replay.
void TestRecordingSeries::replayHoldsTheCurvesReadAheadOnce()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("flight.dtlog"));
    QCOMPARE(writeFlight(capture, 400), QString());
    SilentView view;
    TelemetrySession session(view);
    QCOMPARE(replayToTheEnd(session, capture), QString());
    QVERIFY(session.recordingSeries());

    const SeriesStore &own = session.series().store();
    int full = 0;
    int shared = 0;
    for (int i = 0; i < own.count(); ++i) {
        const Series &series = own.series(i);
        // The block appends go to is the replay's alone.
        full += int(std::max<qint64>(series.size() - 1, 0) / SeriesSamples::BlockSize);
        shared += series.samples().sharedBlocks();
    }
    QVERIFY2(full >= 3, qPrintable(QString::number(full)));
    QCOMPARE(shared, full);
    const QStringList played = samples(own);
    QCOMPARE(played, samples(session.recordingSeries()->store()));
    const RangeCheckReport &check = session.series().rangeCheck();
    QVERIFY(check.points().size() > 1000);
    QVERIFY(check.sharesPoints());
    const QStringList checked = points(check);

    session.endReplay();
    QTRY_VERIFY(!session.recordingSeries());
    QCOMPARE(samples(session.series().store()), played);
    QCOMPARE(points(session.series().rangeCheck()), checked);
}

QTEST_GUILESS_MAIN(TestRecordingSeries)
#include "tst_RecordingSeries.moc"
