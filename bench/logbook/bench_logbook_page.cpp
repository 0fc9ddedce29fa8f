// bench_logbook_page: the "Журнал полётов" page opened on a logbook of many
// flights: the logbook opened, the flights read, the page laid out and
// painted once. Prints the time; asserts nothing.
//
//   bench_logbook_page [--flights N] [--runs N]
//
// N flights (default 10000) of four models over three seasons are written
// into a new logbook first, not timed.

#include "../common/ProcessFigures.h"

#include "app/logbook/LogbookFilter.h"
#include "app/logbook/LogbookPage.h"
#include "logbookdb/LogbookDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Sets both how many flights a capture holds and how long it lasts, so 10000 flights make 200
// captures.
constexpr int FlightsPerCapture = 50;
// Milliseconds since the Unix epoch at which capture 0 starts.
constexpr qint64 Spring2023 = 1680000000000;

// Adds captures until `flights` are written, the last one cut short: 120 flights make captures of
// 50, 50 and 20. Stops with false at the first capture the database refuses; nothing here takes
// back those before it.
bool fill(LogbookDatabase &db, int flights)
{
    static const char *const Senders[] = {"frsky", "betaflight", "inav", "ardupilot"};
    for (int capture = 0; capture * FlightsPerCapture < flights; ++capture) {
        CaptureFlights found;
        found.readable = true;
        found.startUtcMs = Spring2023 + qint64(capture) * 4 * 86400000;
        found.durationMs = FlightsPerCapture * 600000;
        for (int i = 0; i < FlightsPerCapture && capture * FlightsPerCapture + i < flights; ++i) {
            FoundFlight f;
            // Flights stand in ten-minute slots, 20 s in and 480 to 540 s long, so the latest end,
            // at 560 s, comes before the next slot.
            f.startMs = i * 600000 + 20000;
            f.endMs = f.startMs + 540000 - (i % 7) * 10000;
            f.startUtcMs = found.startUtcMs + f.startMs;
            f.endUtcMs = found.startUtcMs + f.endMs;
            f.sender = QLatin1String(Senders[capture % 4]);
            // Evaluated left to right: a capture % 4 of 0 or 1 adds nothing, 2 or 3 adds one, so a
            // sender keeps one cell count throughout.
            f.cellCount = 3 + capture % 4 / 2;
            f.maxHeightM = 80 + i % 90;
            f.maxDistanceM = 300 + (capture * 13 + i * 7) % 900;
            f.topSpeedKmh = 50 + i % 40;
            f.minRssi = 30 + i % 40;
            f.minCellV = 3.4 + (i % 10) * 0.03;
            f.mAh = 1200 + i * 10;
            if (i % 5 == 0)
                f.alarms = QStringList{QStringLiteral("Слабый сигнал")};
            found.flights.push_back(f);
        }
        const QString name = QStringLiteral("/captures/telemetry_%1.dtlog").arg(capture);
        if (!db.addCapture(name, name, found))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform when constructed. An empty
    // variable counts as unset.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int flights = 10000;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--flights"))
            flights = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook.sqlite"));
    {
        // The scope destroys this database object before the timed runs open the same file.
        LogbookDatabase db;
        if (!db.open(path) || !fill(db, flights)) {
            std::fprintf(stderr, "bench_logbook_page: %s\n", qPrintable(db.errorText()));
            return 1;
        }
    }
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer wall;
        const double cpu0 = ProcessFigures::processCpuSeconds();
        wall.start();
        LogbookDatabase db;
        db.open(path);
        // Declared after db, so it is destroyed first, while the pointer it was given still holds;
        // both go after the times are taken.
        LogbookPage page;
        page.resize(1100, 640);
        page.showLogbook(&db);
        page.show();
        page.grab(); // laid out and painted once
        wallMs.push_back(double(wall.nsecsElapsed()) / 1e6);
        cpuMs.push_back((ProcessFigures::processCpuSeconds() - cpu0) * 1000);
        // Checked after the clocks are read; a page missing rows would otherwise pass for a fast
        // one.
        if (page.filter().rowCount() != flights) {
            std::fprintf(stderr, "bench_logbook_page: %d flights shown of %d\n", page.filter().rowCount(), flights);
            return 1;
        }
    }
    // Sorted apart, so the two medians may come from different runs. Of five runs the third is
    // taken, of four also the third.
    std::sort(wallMs.begin(), wallMs.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::printf("page with %d flights opened and painted: median %.1f ms (CPU %.1f ms), best %.1f ms, worst %.1f ms, "
                "%d runs\n",
                flights, wallMs[wallMs.size() / 2], cpuMs[cpuMs.size() / 2], wallMs.front(), wallMs.back(), runs);
    return 0;
}
