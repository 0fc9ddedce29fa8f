// bench_logbook: a simulated season of captures scanned into a new logbook.
// Prints the scan's CPU time, per hour of flight found, and the peak
// resident memory (VmHWM); asserts nothing.
//
//   bench_logbook [--captures N] [--seconds S] [--dir DIR]
//
// N captures (default 200) of S simulated seconds each (default 900: one
// whole flight and half the next, cut by the capture's end), four a day,
// the senders in turn, are made in DIR (default a temporary folder; an
// existing season there is reused) by a child process, so the season's
// making counts toward neither figure. Instructions of the scan alone:
//
//   valgrind --tool=callgrind --toggle-collect='LogbookScan::scan*' bench_logbook --dir DIR

#include "../common/ProcessFigures.h"
#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "alarms/AlarmSettings.h"
#include "capture/CaptureWriter.h"
#include "logbookdb/LogbookDatabase.h"
#include "logbookdb/LogbookScan.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

class CaptureSink : public dtsim::StreamSink
{
public:
    CaptureSink(const dtsim::ReceiverSimulator &sim, CaptureWriter &writer) : m_sim(sim), m_writer(writer) {}
    void write(const std::uint8_t *data, std::size_t size) override
    {
        m_writer.append(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), m_sim.timeUs() / 1000);
    }

private:
    const dtsim::ReceiverSimulator &m_sim;
    CaptureWriter &m_writer;
};

bool makeSeason(const QString &dir, int captures, int seconds)
{
    const QDateTime first(QDate(2024, 4, 1), QTime(10, 0), Qt::UTC);
    for (int i = 0; i < captures; ++i) {
        const QDateTime start = first.addDays(i / 4).addSecs(qint64(i % 4) * 7200);
        dtsim::SenderSetup setup;
        setup.sender = dtsim::Sender(i % 4);
        setup.edgeValues = true; // the stream its figures were measured on
        dtsim::ReceiverSimulator sim(std::uint64_t(i + 1), setup);
        CaptureWriter writer;
        if (!writer.open(CaptureWriter::fileNameFor(dir, start), QStringLiteral("sim"), start.toMSecsSinceEpoch(), 0))
            return false;
        CaptureSink sink(sim, writer);
        sim.runUntil(qint64(seconds) * 1000000, sink);
        if (!writer.close().isEmpty())
            return false;
    }
    return QFile(dir + QStringLiteral("/.season")).open(QIODevice::WriteOnly);
}

long long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int captures = 200;
    int seconds = 900;
    QString dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--captures"))
            captures = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--dir"))
            dir = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temporary;
    if (dir.isEmpty())
        dir = temporary.path();
    QDir().mkpath(dir);
    if (!QFile::exists(dir + QStringLiteral("/.season"))) {
        const pid_t child = fork();
        if (child == 0)
            _exit(makeSeason(dir, captures, seconds) ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_logbook: the season could not be made in %s\n", qPrintable(dir));
            return 1;
        }
    }
    qint64 bytes = 0;
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.dtlog")}, QDir::Files);
    for (const QFileInfo &f : files)
        bytes += f.size();

    QTemporaryDir dbDir;
    LogbookDatabase db;
    if (!db.open(dbDir.filePath(QStringLiteral("logbook.sqlite")))) {
        std::fprintf(stderr, "bench_logbook: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    const double cpu0 = ProcessFigures::processCpuSeconds();
    const LogbookScan::Outcome outcome = LogbookScan(db, AlarmSettings()).scan({dir});
    const double cpu = ProcessFigures::processCpuSeconds() - cpu0;
    qint64 flightMs = 0;
    const std::vector<LogbookEntry> flights = db.flights();
    for (const LogbookEntry &e : flights)
        flightMs += e.flight.durationMs();
    const double hours = double(flightMs) / 3.6e6;

    std::printf("season: %lld captures, %.1f MB, %.1f h of flight in %zu flights\n",
                static_cast<long long>(files.size()), double(bytes) / 1e6, hours, flights.size());
    std::printf("scan: %.2f s of CPU (%.3f s per hour of flight, %.1f MB/s), %d captures new, %lld bad\n", cpu,
                hours > 0 ? cpu / hours : 0.0, cpu > 0 ? double(bytes) / 1e6 / cpu : 0.0, outcome.newCaptures,
                static_cast<long long>(outcome.bad.size()));
    std::printf("peak resident memory (VmHWM): %.1f MB\n", double(peakResidentKb()) / 1024);
    return outcome.error.isEmpty() ? 0 : 1;
}
