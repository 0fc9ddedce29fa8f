// bench_instruments: what the instruments page and the FlightState behind it
// cost. Prints a table of figures; asserts nothing.
//
//   bench_instruments [--capture FILE] [--seconds S] [--runs N] [--idle-seconds S]
//
// 1. The page on screen (offscreen platform, window font, default page size)
//    redrawing on its own timer: CPU of the whole process as a share of one
//    core, first with an idle link (every value there but ageing, the link
//    lost), then with a flight playing at the link's pace so that numbers
//    change at every redraw.
// 2. The core's CPU time per byte with and without a FlightState subscribed,
//    as the program runs by default (output file and template, no stream view,
//    no packet dumps), over a capture written by
//    `dtelemetry-sim --fast --duration 600 --output FILE`, or the same stream
//    generated in-process (S seconds, default 600). Each byte is stamped with
//    the time the link takes to carry it. The runs alternate; the fastest of
//    N (default 7) of each kind counts.

#include "../common/BufferSink.h"
#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "../common/EventLoopFigures.h"

#include "app/instruments/InstrumentsPage.h"
#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "flight/FlightState.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double BytesPerSecond = 960;
constexpr qint64 ChunkSize = 10; // what the serial reader hands over at most
const char *const OutputTemplate =
    "rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;gpslatitude;gpsspeed;"
    "gpscourse;\r\n";

qint64 byteTimeMs(qint64 offset)
{
    return qint64(double(offset) * 1000 / BytesPerSecond);
}

QByteArray simulatedStream(double seconds)
{
    dtsim::ReceiverSimulator sim(1, dtsim::SenderSetup{.edgeValues = true});
    BufferSink sink;
    sim.runUntil(std::int64_t(seconds * 1e6), sink);
    return sink.bytes;
}

// Decodes [from, to) of the stream into the core in reader-sized chunks, each
// stamped with the time the link took to bring it.
void decode(TelemetryCore &core, const QByteArray &stream, qint64 from, qint64 to, qint64 startMs = 0)
{
    for (qint64 at = from; at < to; at += ChunkSize) {
        const qint64 size = std::min(ChunkSize, to - at);
        core.decodeChunk(QByteArrayView(stream).sliced(at, size), startMs + byteTimeMs(at + size));
    }
}

// Seconds of this thread's CPU to decode the whole stream in a fresh core.
double coreRun(const QByteArray &stream, bool withFlight, const QString &outputPath)
{
    SilentView view;
    TelemetryCore core(view, [] { return qint64(-1); });
    FlightState flight;
    if (withFlight)
        core.addSubscriber(&flight);
    core.setTelemetryFileName(outputPath);
    core.startOutput(outputPath, QString::fromLatin1(OutputTemplate));
    const double start = ProcessFigures::threadCpuSeconds();
    decode(core, stream, 0, stream.size());
    return ProcessFigures::threadCpuSeconds() - start;
}

struct PageFigures
{
    double cpuShare = 0; // of one core
    double redrawsPerSecond = 0;
    double seconds = 0;
};

// The page shown for `seconds` of wall time; `during`, when given, runs every 100 ms beside it.
PageFigures runPage(InstrumentsPage &page, double seconds, const std::function<void()> &during)
{
    QTimer feeder;
    feeder.setInterval(100);
    QObject::connect(&feeder, &QTimer::timeout, during);
    if (during)
        feeder.start();
    EventLoopFigures::run(0.5); // the first paints of a change of state are not what it costs to stay in it

    QElapsedTimer wall;
    std::vector<qint64> redraws;
    const QMetaObject::Connection counting = QObject::connect(
        page.findChild<QTimer *>(), &QTimer::timeout, [&] { redraws.push_back(wall.nsecsElapsed()); });
    PageFigures f;
    const double cpu = ProcessFigures::cpuSeconds();
    wall.start();
    EventLoopFigures::run(seconds);
    f.seconds = double(wall.nsecsElapsed()) * 1e-9;
    f.cpuShare = (ProcessFigures::cpuSeconds() - cpu) / f.seconds;
    QObject::disconnect(counting);
    if (redraws.size() > 1)
        f.redrawsPerSecond = double(redraws.size() - 1) / (double(redraws.back() - redraws.front()) * 1e-9);
    return f;
}

// The same process, the page hidden: what the rest of it costs.
double hiddenCpuShare(InstrumentsPage &page, double seconds)
{
    page.hide();
    EventLoopFigures::run(0.5);
    return EventLoopFigures::cpuShare(seconds);
}

void row(const QString &name, const QString &measured, const QString &target = {})
{
    std::printf("| %-64s | %-26s | %-9s |\n", qPrintable(name), qPrintable(measured), qPrintable(target));
}

QString percent(double share)
{
    return QString::number(share * 100, 'f', 3) + QStringLiteral(" %");
}

QFont windowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    return font;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString capturePath;
    double streamSeconds = 600;
    int runs = 7;
    double idleSeconds = 10;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--capture"))
            capturePath = args[i + 1];
        else if (args[i] == QLatin1String("--seconds"))
            streamSeconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--idle-seconds"))
            idleSeconds = args[i + 1].toDouble();
    }
    QTemporaryDir dir;
    // The page's settings go to a folder of the run's own.
    AppSettings settings(dir.filePath(QStringLiteral("dtelemetry.conf")));

    QByteArray stream;
    if (capturePath.isEmpty()) {
        stream = simulatedStream(streamSeconds);
    } else {
        QFile capture(capturePath);
        if (!capture.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_instruments: cannot read %s\n", qPrintable(capturePath));
            return 1;
        }
        stream = capture.readAll();
    }

    // 1. The page. A minute of flight first, so that every reading has a value.
    SilentView view;
    TelemetryCore core(view);
    FlightState flight;
    core.addSubscriber(&flight);
    const qint64 minute = std::min<qint64>(stream.size(), qint64(60 * BytesPerSecond));
    decode(core, stream, 0, minute, core.now() - byteTimeMs(minute));
    InstrumentsPage page(flight, [&core] { return core.now(); }, settings);
    page.setFont(windowFont());
    page.resize(829, 437);
    page.show();
    const PageFigures idle = runPage(page, idleSeconds, {});
    const double hidden = hiddenCpuShare(page, idleSeconds);
    page.show();

    // Then the flight goes on at the link's pace, 96 bytes each 100 ms.
    qint64 played = minute;
    const qint64 playStartMs = core.now() - byteTimeMs(minute);
    const PageFigures live = runPage(page, idleSeconds, [&] {
        const qint64 until = std::min<qint64>(stream.size(), played + qint64(BytesPerSecond / 10));
        decode(core, stream, played, until, playStartMs);
        played = until;
    });

    // 2. The core with and without the flight state, alternating.
    const QString outputPath = dir.filePath(QStringLiteral("telemetry.csv"));
    double without = 1e9;
    double with = 1e9;
    for (int run = 0; run < runs; ++run) {
        without = std::min(without, coreRun(stream, false, outputPath));
        with = std::min(with, coreRun(stream, true, outputPath));
    }
    const double bytes = double(stream.size());

    std::printf("bench_instruments: offscreen, page %dx%d, %.0f s a page figure; core runs over %s, %.0f s "
                "of link, best of %d\n\n",
                page.width(), page.height(), idle.seconds,
                capturePath.isEmpty() ? "a generated stream (seed 1)" : qPrintable(capturePath),
                bytes / BytesPerSecond, runs);
    row(QStringLiteral("figure"), QStringLiteral("measured"), QStringLiteral("target"));
    std::printf("|%s|%s|%s|\n", QByteArray(66, '-').constData(), QByteArray(28, '-').constData(),
                QByteArray(11, '-').constData());
    row(QStringLiteral("page on screen, idle link: CPU of one core"), percent(idle.cpuShare),
        QStringLiteral("< 1 %"));
    row(QStringLiteral("page on screen, idle link: redraws a second"),
        QString::number(idle.redrawsPerSecond, 'f', 2), QStringLiteral("<= 10"));
    row(QStringLiteral("the same process, page hidden: CPU of one core"), percent(hidden));
    row(QStringLiteral("page on screen, flight playing: CPU of one core (with decoding)"),
        percent(live.cpuShare));
    row(QStringLiteral("page on screen, flight playing: redraws a second"),
        QString::number(live.redrawsPerSecond, 'f', 2), QStringLiteral("<= 10"));
    row(QStringLiteral("core CPU per byte, no subscriber"),
        QString::number(without / bytes * 1e9, 'f', 1) + QStringLiteral(" ns"));
    row(QStringLiteral("core CPU per byte, FlightState subscribed"),
        QString::number(with / bytes * 1e9, 'f', 1) + QStringLiteral(" ns"));
    row(QStringLiteral("FlightState's added cost per byte"),
        QStringLiteral("%1%2 %").arg(with >= without ? "+" : "").arg((with / without - 1) * 100, 0, 'f', 1),
        QStringLiteral("<= +10 %"));
    return 0;
}
