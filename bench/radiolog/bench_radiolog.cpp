// bench_radiolog: reads a radio's CSV log as the capture it stands for, and
// sets that beside decoding the capture, as a logbook scan would do both.
// Prints a table of figures; asserts nothing.
//
//   bench_radiolog [--minutes N] [--hz N] [--runs N]
//
// An EdgeTX log of N minutes (default 60) at N lines a second (default 10)
// with the D-series sensors, sticks, switches and 32 channels is made in
// memory first, not timed. Each run then times, in CPU time: the parse, the
// capture made of it, and the capture's decoding into curves and track.

#include "../common/ProcessFigures.h"

#include "capture/CaptureReader.h"
#include "radiolog/RadioLog.h"
#include "radiolog/RadioLogCapture.h"
#include "session/RecordingSeries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

QByteArray header()
{
    QByteArray h = "Date,Time,RSSI,A1(V),A2(V),Alt(m),VSpd(m/s),GSpd(kts),Hdg(°),GAlt(m),Date,GPS,VFAS(V),Curr(A),"
                   "Cels(V),Fuel(%),Tmp1(°C),RPM(rpm),Rud,Ele,Thr,Ail,S1,S2,LS,RS,SA,SB,SC,SD,SE,SF,SG,SH,LSW,";
    for (int i = 1; i <= 32; ++i)
        h += "CH" + QByteArray::number(i) + "(us),";
    return h + "TxBat(V)\n";
}

QByteArray makeLog(int minutes, int hz)
{
    QByteArray log = header();
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 0));
    const qint64 lines = qint64(minutes) * 60 * hz;
    char line[512];
    for (qint64 i = 0; i < lines; ++i) {
        const QDateTime t = start.addMSecs(i * 1000 / hz);
        const double phase = double(i) / (hz * 60);
        const int n = std::snprintf(
            line, sizeof line,
            "%s,%s0,%d,5.2,0.0,%.1f,%.2f,%d,%d,%.0f,%s,%.6f %.6f,%.2f,%.1f,%.2f,%d,%d,%d,0,0,-1024,0,0,0,0,0,"
            "-1,-1,-1,-1,-1,1,-1,0,0x0000000000000000",
            qPrintable(t.toString(QStringLiteral("yyyy-MM-dd"))), qPrintable(t.toString(QStringLiteral("HH:mm:ss.zz"))),
            70 + int(10 * std::sin(phase)), 100 + 80 * std::sin(phase), 2 * std::cos(phase), 20 + int(i % 7),
            int(i % 360), 150 + 80 * std::sin(phase), qPrintable(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
            55.75 + 0.002 * std::sin(phase), 37.61 + 0.003 * std::cos(phase), 12.6 - 1.2 * phase / minutes, 14.0,
            12.55 - 1.2 * phase / minutes, 100 - int(50 * phase / minutes), 31, 6000);
        log.append(line, n);
        for (int c = 0; c < 32; ++c)
            log += ",1500";
        log += ",8.1\n";
    }
    return log;
}

int argument(const QStringList &args, const char *name, int fallback)
{
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int minutes = argument(args, "--minutes", 60);
    const int hz = argument(args, "--hz", 10);
    const int runs = argument(args, "--runs", 3);
    const QByteArray log = makeLog(minutes, hz);
    std::printf("radio log: %d min at %d Hz, %lld lines, %.1f MB\n", minutes, hz, qint64(minutes) * 60 * hz,
                double(log.size()) / 1e6);
    std::printf("%4s %12s %12s %12s %12s %14s\n", "run", "parse ms", "capture ms", "decode ms", "MB capture",
                "ms per hour");
    for (int run = 1; run <= runs; ++run) {
        double t = ProcessFigures::cpuSeconds();
        const RadioLog parsed = RadioLog::parse(log, QStringLiteral("bench.csv"));
        const double parseS = ProcessFigures::cpuSeconds() - t;
        t = ProcessFigures::cpuSeconds();
        const QByteArray capture = RadioLogCapture::encode(parsed, 0);
        const double encodeS = ProcessFigures::cpuSeconds() - t;
        t = ProcessFigures::cpuSeconds();
        CaptureReader reader(capture, QStringLiteral("bench.csv"));
        const std::unique_ptr<RecordingSeries> series = RecordingSeries::load(reader);
        const double decodeS = ProcessFigures::cpuSeconds() - t;
        const double hours = minutes / 60.0;
        std::printf("%4d %12.1f %12.1f %12.1f %12.2f %14.1f\n", run, parseS * 1e3, encodeS * 1e3, decodeS * 1e3,
                    double(capture.size()) / 1e6, (parseS + encodeS + decodeS) * 1e3 / hours);
        if (!series || series->track().fixes().empty())
            std::printf("the capture gave no track\n");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident: %.1f MB\n", double(usage.ru_maxrss) / 1e3);
    return 0;
}
