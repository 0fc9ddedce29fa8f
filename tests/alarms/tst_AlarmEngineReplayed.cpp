// A flight heard live (frames stamped as they arrive, the timer ticking
// between them) and written to a capture, then the capture replayed through
// the session as fast as it decodes, with no tick at all: the replay must
// raise and clear the same alarms at the same moments of the recording.

#include "alarms/AlarmEngine.h"
#include "capture/CaptureWriter.h"
#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "flight/FlightState.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

QByteArray linkFrame(int up, int down)
{
    QByteArray frame("\x7E\xFE", 2);
    for (int value : {100, 100, up, down, 0, 0, 0, 0})
        frame += char(value);
    return frame + '\x7E';
}

// One hub frame 0x5E id lo hi 0x5E, carried in user-data frames of six bytes at most.
QByteArray hubFrame(int id, quint16 value)
{
    const QByteArray hub{"\x5E", 1};
    const QByteArray bytes = hub + char(id) + char(value & 0xFF) + char(value >> 8) + hub;
    QByteArray stream;
    for (qsizetype i = 0; i < bytes.size(); i += 6) {
        const QByteArray part = bytes.mid(i, 6);
        stream +=
            QByteArray("\x7E\xFD", 2) + char(part.size()) + char(0) + part.leftJustified(6, '\0') + '\x7E';
    }
    return stream;
}

// A one-cell pack; voltages whose low byte would need stuffing are nudged a step.
QByteArray cellFrame(double volts)
{
    int steps = int(std::lround(volts * 500));
    while (QByteArray("\x5D\x5E\x7D\x7E", 4).contains(char(steps & 0xFF)))
        ++steps;
    return hubFrame(0x06, quint16((steps >> 8) | (steps & 0xFF) << 8));
}

// 24 s: a good link, a weak one, the link lost for 3 s, back, and the cell
// sagging through both of its thresholds.
std::vector<std::pair<qint64, QByteArray>> flight()
{
    std::vector<std::pair<qint64, QByteArray>> reads;
    for (qint64 t = 0; t < 24000; t += 20) {
        QByteArray bytes;
        const bool lost = t >= 9000 && t < 12000;
        if (t % 40 == 0 && !lost)
            bytes += linkFrame(t >= 3000 && t < 9000 ? 40 : 90, 95);
        if (t % 200 == 0 && !lost)
            bytes += cellFrame(3.9 - 0.7 * double(t) / 24000);
        if (!bytes.isEmpty())
            reads.emplace_back(t, bytes);
    }
    return reads;
}

QString describe(const AlarmEvent &e)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(e.timeMs)
        .arg(AlarmCatalog::key(e.id))
        .arg(int(e.kind))
        .arg(e.spoken);
}

} // namespace

class TestAlarmEngineReplayed : public QObject
{
    Q_OBJECT

private slots:
    void replayHearsWhatTheLinkHeard();
};

void TestAlarmEngineReplayed::replayHearsWhatTheLinkHeard()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flight.dtlog"));

    // Live: the core's clock is the reader's; a tick every 50 ms.
    SilentView view;
    qint64 now = 0;
    TelemetryCore core(view, [&now] { return now; });
    FlightState liveFlight;
    AlarmEngine live(liveFlight);
    QStringList heard;
    live.setListener([&](const AlarmEvent &e) { heard << describe(e); });
    core.addSubscriber(&liveFlight);
    core.addSubscriber(&live);
    CaptureWriter writer;
    QVERIFY(writer.open(path, QStringLiteral("/dev/ttyUSB0"), 1'765'000'000'000, 0));
    const auto reads = flight();
    std::size_t next = 0;
    for (now = 0; now <= 24000; ++now) {
        if (next < reads.size() && reads[next].first == now) {
            QCOMPARE(writer.append(reads[next].second, now), QString());
            core.decodeChunk(reads[next].second, now);
            ++next;
        }
        if (now % 50 == 0)
            live.tick(now);
    }
    QCOMPARE(writer.close(), QString());

    // Replayed through the session, to the end at once.
    SilentView replayView;
    TelemetrySession session(replayView);
    AlarmEngine replayed(session.flight());
    QStringList replayHeard;
    replayed.setListener([&](const AlarmEvent &e) { replayHeard << describe(e); });
    session.addSubscriber(&replayed);
    connect(&session, &TelemetrySession::coreReplaced, this, [&] { replayed.reset(); });
    QString error;
    QVERIFY2(session.startReplay(path, &error), qPrintable(error));
    session.replay()->seek(session.replay()->durationMs());
    session.replay()->finishSeek();

    // The flight must have said something of each kind for the comparison to mean anything.
    for (const char *key : {"signalCritical", "telemetryLost", "telemetryBack", "cellLow", "cellCritical"})
        QVERIFY2(heard.join(u'\n').contains(QLatin1String(key)), key);
    QCOMPARE(replayHeard.join(u'\n'), heard.join(u'\n'));
}

QTEST_GUILESS_MAIN(TestAlarmEngineReplayed)
#include "tst_AlarmEngineReplayed.moc"
