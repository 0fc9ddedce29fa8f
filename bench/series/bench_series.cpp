// bench_series: the series store and the plots page over a day of data,
// offscreen. Prints figures; asserts nothing.
//
//   bench_series [--samples N] [--big N] [--frames N] [--charts-frames N]
//                [--live-seconds S] [--picture file.png|file.svg]
//
// A day: N samples (126,000) in each of 10 series. Figures: resident memory
// per sample, append time at the start and the end of --big samples in one
// series, the pixel-column reduction, the two plotting libraries on the same
// curves, the page's full-range redraw at 1920×1080 and its CPU cost while
// following the last 5 minutes at 10 redraws a second.

#include "../common/ProcessFigures.h"
#include "app/plots/PlotCurveData.h"
#include "app/plots/PlotStack.h"
#include "app/plots/PlotsPage.h"
#include "series/SeriesDecimator.h"
#include "series/SeriesIds.h"
#include "series/SeriesStore.h"
#include "series/SeriesSubscriber.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <qcustomplot.h>

#ifdef BENCH_WITH_QT_CHARTS
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

// Width is used twice: as the size of the windows, with Height, and as the column count that
// benchStore passes to the decimator. The libraries comparison instead asks each plot for the
// width of its drawing area.
constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr qint64 DayMs = 86'400'000;
// Times begin an hour above zero. The first sample of a day lies one step after this, so a range
// from StartMs takes in the whole series.
constexpr qint64 StartMs = 3'600'000;

// Returns the fallback when the name is absent or is the last argument. Text that is not a number
// gives 0, as toLongLong does, and values are passed on without a lower limit.
qint64 argument(const QStringList &args, const QString &name, qint64 fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toLongLong() : fallback;
}

void report(const char *figure, double value, const char *goal = "")
{
    std::printf("  %-62s %12.2f   %s\n", figure, value, goal);
}

// Free heap memory goes back to the system before the reading, so the difference between two calls
// reflects blocks still in use and not leftovers of earlier work.
qint64 settledResidentBytes()
{
    malloc_trim(0);
    return ProcessFigures::residentBytes();
}

// CPU time of this thread: the other workers on a shared machine do not count.
double threadCpuMs()
{
    // Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000 ns give 2000.5.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall and CPU time of one frame.
class FrameTimer
{
public:
    // Both clocks start on construction, so the object must be made as the first thing in a frame
    // and read by Timings::add once the drawing call has returned.
    FrameTimer() : m_cpu(threadCpuMs()) { m_wall.start(); }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return threadCpuMs() - m_cpu; }

private:
    QElapsedTimer m_wall;
    // The thread's CPU reading at construction, in ms; cpuMs subtracts it from a new reading.
    double m_cpu;
};

struct Figures
{
    std::vector<double> ms;

    // Sorts the values in place, so their order of arrival is lost, then picks by rank without
    // interpolating. With 100 values, 0.5 takes index 50 and 0.99 takes index 99, the slowest one.
    // The min keeps a fraction of 1 inside the vector. At least one value is required, as size() -
    // 1 would wrap on an empty one.
    double at(double fraction)
    {
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * fraction))];
    }
    // The goal is printed beside the median only; the p99 line stands without one.
    void print(const char *what, const char *goal = "")
    {
        char line[160];
        std::snprintf(line, sizeof line, "%s, median (ms)", what);
        report(line, at(0.5), goal);
        std::snprintf(line, sizeof line, "%s, p99 (ms)", what);
        report(line, at(0.99));
    }
};

// Keeps wall and CPU time of the same frames side by side. A wall median well above the CPU median
// means the thread spent time waiting or other threads did part of the work.
struct Timings
{
    Figures wall;
    Figures cpu;

    void add(const FrameTimer &frame)
    {
        wall.ms.push_back(frame.wallMs());
        cpu.ms.push_back(frame.cpuMs());
    }
    void print(const char *what, const char *goal = "")
    {
        char line[160];
        std::snprintf(line, sizeof line, "%s, wall", what);
        wall.print(line, goal);
        std::snprintf(line, sizeof line, "%s, CPU", what);
        cpu.print(line, goal);
    }
};

// One made-up series: fillDay keeps its values within base plus or minus swing, so altitude, 80
// and 70, runs from 10 to 150.
struct Curve
{
    QString id;
    const char *label;
    const char *unit;
    double base;
    double swing;
};

// Ten series as a day of flights shows them: slow swings, noise, a dropout now and then.
const std::vector<Curve> &dayCurves()
{
    static const std::vector<Curve> curves{
        {SeriesIds::UplinkRssi, "RSSI модели", "", 80, 25},
        {SeriesIds::DownlinkRssi, "RSSI телеметрии", "", 75, 25},
        {SeriesIds::BatteryVoltage, "Батарея", "В", 11.5, 1.0},
        {SeriesIds::LowestCell, "Мин. банка", "В", 3.8, 0.3},
        {SeriesIds::Altitude, "Высота", "м", 80, 70},
        {SeriesIds::GroundSpeed, "Скорость", "км/ч", 40, 35},
        {SeriesIds::A1, "A1", "", 120, 20},
        {SeriesIds::A2, "A2", "", 60, 10},
        {QStringLiteral("flight.current"), "Ток", "А", 15, 14},
        {QStringLiteral("flight.temperature1"), "Температура 1", "°C", 40, 15},
    };
    return curves;
}

void fillDay(SeriesStore &store, qint64 samples)
{
    // The default 126,000 samples give a step of 685 ms, the fraction being dropped. The max
    // avoids a division by zero when no samples are asked for.
    const qint64 stepMs = DayMs / std::max<qint64>(samples, 1);
    // A fixed seed makes each call produce the same day, so figures from separate runs can be
    // compared. The generator runs on from curve to curve, which gives each its own noise.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> noise(-1, 1);
    for (const Curve &c : dayCurves()) {
        const int index = store.addSeries({c.id, QString::fromUtf8(c.label), QString::fromUtf8(c.unit)});
        // The clock restarts for each curve and has no random part, so all ten series share the
        // same timestamps.
        qint64 t = StartMs;
        for (qint64 i = 0; i < samples; ++i) {
            // After every 9,999 ordinary steps comes one that is 20 s longer, the dropout. The
            // default day has 12 of them, so it spans 86,550,000 ms, slightly more than DayMs.
            t += stepMs + (i % 10000 == 9999 ? 20000 : 0);
            // One swing takes about 5,655 samples, roughly 65 minutes at the default step. The
            // weights 0.8 and 0.2 add up to 1, which holds the value inside the swing.
            const double phase = double(i) / 900;
            store.append(index, t, float(c.base + c.swing * (0.8 * std::sin(phase) + 0.2 * noise(random))));
        }
    }
}

void benchStore(qint64 samples, qint64 big)
{
    std::printf("store: %lld samples in each of %zu series\n", samples, dayCurves().size());
    // Taken before the store exists, so that the rise up to the second reading is what the filled
    // store costs.
    const qint64 before = settledResidentBytes();
    SeriesStore store;
    fillDay(store, samples);
    const qint64 after = settledResidentBytes();
    const double count = double(store.sampleCount());
    report("resident bytes per sample per series", double(after - before) / count, "goal <= 12");
    report("store's own count of bytes per sample", double(store.memoryBytes()) / count, "goal <= 12");

    std::printf("append: %lld samples into one series, thread CPU time\n", big);
    // Freed blocks stay with the process, so refills measure appends without fresh pages.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // A large block with a mapping of its own returns to the system when freed, so the mapping
    // threshold is raised along with the trim one. Both calls act on the whole process and
    // therefore come after the resident memory figures.
    mallopt(M_MMAP_THRESHOLD, INT_MAX);
    // Half of a small total keeps the first and last windows apart: 100,000 samples give two
    // windows of 50,000.
    const qint64 window = std::min<qint64>(100000, big / 2);
    std::vector<double> early;
    std::vector<double> late;
    for (int fill = 0; fill < 4; ++fill) {
        // The series dies at the end of each pass, and its freed memory is what the next fill
        // draws on. The first fill has no such predecessor.
        Series refill({QStringLiteral("big"), QStringLiteral("big"), QString()});
        for (qint64 i = 0; i < big; i += window) {
            const double cpuBefore = threadCpuMs();
            for (qint64 k = i; k < i + window; ++k)
                refill.append(k * 20, float(k % 1000));
            // Milliseconds to nanoseconds, per sample: 2 ms for a window of 100,000 is 20 ns each.
            const double ns = (threadCpuMs() - cpuBefore) * 1e6 / double(window);
            if (i == 0)
                early.push_back(ns);
            // Picks the last window. With 10,000,000 samples and windows of 100,000, only i =
            // 9,900,000 passes. A total that is a whole multiple of the window gives one late
            // reading per fill, which the indexing below counts on.
            if (i + 2 * window > big)
                late.push_back(ns);
        }
    }
    report("append time per sample, first 100,000, first fill (ns)", early[0]);
    report("append time per sample, last 100,000, first fill (ns)", late[0]);
    // Skips the first fill, reported on its own above, and takes the quickest of the other three,
    // the one least disturbed by the rest of the machine.
    const double earlyNs = *std::min_element(early.begin() + 1, early.end());
    const double lateNs = *std::min_element(late.begin() + 1, late.end());
    report("append time per sample, first 100,000, best refill (ns)", earlyNs);
    report("append time per sample, last 100,000, best refill (ns)", lateNs);
    report("  ratio last / first, refills", lateNs / earlyNs, "flat: about 1");

    Series series({QStringLiteral("big"), QStringLiteral("big"), QString()});
    for (qint64 k = 0; k < big; ++k)
        series.append(k * 20, float(k % 1000));
    const int runs = 20;
    // The end of the range moves by 1 ms per run, so no two calls ask for the same range, and the
    // + 1 carries it past the last sample.
    double cpuBefore = threadCpuMs();
    for (int i = 0; i < runs; ++i)
        SeriesDecimator::decimate(series, 0, series.samples().lastTimeMs() + 1 + i, Width);
    report("full-range reduction of that series to 1920 columns, CPU (us)",
           (threadCpuMs() - cpuBefore) * 1e3 / runs);
    // The same measurement on a series with noise and 20 s gaps, where the one above is evenly
    // spaced and repeats a plain ramp.
    const Series &day = store.series(0);
    cpuBefore = threadCpuMs();
    for (int i = 0; i < runs; ++i)
        SeriesDecimator::decimate(day, StartMs, day.samples().lastTimeMs() + 1 + i, Width);
    report("full-range reduction of a day's series to 1920 columns, CPU (us)",
           (threadCpuMs() - cpuBefore) * 1e3 / runs);
}

// What the session's store costs per link frame: its four samples through
// the subscriber, at the start and once the store holds `samples` of them.
void benchLinkFrames(qint64 samples)
{
    std::printf("link frames: %lld samples through the subscriber, four a frame, thread CPU time\n", samples);
    SeriesStore store;
    SeriesSubscriber subscriber(store);
    // Four samples a frame: the default 10,000,000 samples make 2,500,000 frames.
    const qint64 frames = samples / 4;
    const qint64 window = std::min<qint64>(100000, frames / 2);
    double earlyNs = 0;
    double lateNs = 0;
    for (qint64 i = 0; i < frames; i += window) {
        const double cpuBefore = threadCpuMs();
        for (qint64 k = i; k < i + window; ++k)
            subscriber.linkFrame({int(k % 200), int(k % 150), int(100 - k % 60), int(90 - k % 50), k * 36});
        const double ns = (threadCpuMs() - cpuBefore) * 1e6 / double(window);
        if (i == 0)
            earlyNs = ns;
        // Overwrites instead of collecting, so the last window run is the one reported. There is a
        // single fill here, with no refills to choose from.
        if (i + 2 * window > frames)
            lateNs = ns;
    }
    report("per link frame, first 100,000 frames (ns)", earlyNs);
    report("per link frame, last 100,000 frames (ns)", lateNs);
    report("  ratio last / first", lateNs / earlyNs, "flat: about 1");
    report("store's bytes per sample", double(store.memoryBytes()) / double(store.sampleCount()),
           "goal <= 12");
}

// The same ten curves in one plot: each library alone, raw samples or our columns.
void benchCustomPlot(const SeriesStore &store, int frames)
{
    QCustomPlot plot;
    plot.resize(Width, Height);
    // Plottables are drawn without antialiasing in both passes, so the two figures differ by the
    // data and not by the line style.
    plot.setNotAntialiasedElements(QCP::aePlottables);
    plot.show();
    // Dereferenced unchecked, so the store must already hold samples. The end is one millisecond
    // past the last sample.
    const qint64 t0 = *store.firstTimeMs();
    const qint64 t1 = *store.lastTimeMs() + 1;
    for (int s = 0; s < store.count(); ++s) {
        QCPGraph *graph = plot.addGraph();
        // Hues 36 degrees apart spread ten curves round the colour circle, from 0 to 324.
        graph->setPen(QPen(QColor::fromHsv(s * 36, 255, 200)));
        QVector<QCPGraphData> raw;
        const Series &series = store.series(s);
        raw.reserve(series.size());
        for (qint64 i = 0; i < series.size(); ++i)
            raw.append({double(series.timeAt(i) - t0) / 1000, series.valueAt(i)});
        // The true says the points are already in key order, which holds because the times only
        // rise, and spares a sort.
        graph->data()->set(raw, true);
    }
    plot.rescaleAxes();
    // Lets the window's pending show and layout events run before timing starts.
    QCoreApplication::processEvents();
    Timings raw;
    for (int f = 0; f < frames; ++f) {
        const FrameTimer frame;
        // The end alternates by 1 ms, so each frame has a different range from the one before.
        plot.xAxis->setRange(0, double(t1 - t0 + f % 2) / 1000);
        // An immediate refresh paints before the call returns. A queued one would leave the
        // painting to the event loop, outside the frame's timer.
        plot.replot(QCustomPlot::rpImmediateRefresh);
        raw.add(frame);
    }
    raw.print("QCustomPlot, every sample (its own sampling)");

    Timings reduced;
    // The width of the axis rectangle, not of the window, since the axis labels take up part of
    // that; one column then matches one pixel.
    const int width = plot.axisRect()->width();
    for (int f = 0; f < frames; ++f) {
        const FrameTimer frame;
        for (int s = 0; s < store.count(); ++s) {
            const DecimatedSeries d = SeriesDecimator::decimate(store.series(s), t0, t1 + f % 2, width);
            // The data is already reduced to columns, so the library's own sampling is turned off
            // and does no second reduction. It stays on for the raw pass, which must therefore run
            // first.
            plot.graph(s)->setAdaptiveSampling(false);
            PlotCurveData::fill(*plot.graph(s)->data(), d, t0, t1 + f % 2, width, t0);
        }
        plot.replot(QCustomPlot::rpImmediateRefresh);
        reduced.add(frame);
    }
    reduced.print("QCustomPlot, pixel columns (reduction included)");
}

#ifdef BENCH_WITH_QT_CHARTS
void benchQtCharts(const SeriesStore &store, int frames)
{
    // The view takes ownership of the chart, and the chart of the axes and lines added to it, so
    // nothing is deleted by hand.
    auto *chart = new QChart;
    QChartView view(chart);
    view.resize(Width, Height);
    auto *x = new QValueAxis;
    auto *y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const qint64 t0 = *store.firstTimeMs();
    const qint64 t1 = *store.lastTimeMs() + 1;
    std::vector<QLineSeries *> lines;
    for (int s = 0; s < store.count(); ++s) {
        auto *line = new QLineSeries;
        QList<QPointF> points;
        const Series &series = store.series(s);
        points.reserve(series.size());
        for (qint64 i = 0; i < series.size(); ++i)
            points.append(QPointF(double(series.timeAt(i) - t0) / 1000, series.valueAt(i)));
        line->replace(points);
        // A series must belong to the chart before axes can be attached to it, hence this order.
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        lines.push_back(line);
    }
    // Fixed limits, enough for all ten curves, whose values lie between 1 and 150.
    y->setRange(-10, 160);
    view.show();
    QCoreApplication::processEvents();
    Timings raw;
    for (int f = 0; f < frames; ++f) {
        const FrameTimer frame;
        x->setRange(0, double(t1 - t0 + f % 2) / 1000);
        // The chart is drawn on the view's viewport, and repaint does it at once, inside the
        // frame's timer.
        view.viewport()->repaint();
        raw.add(frame);
    }
    raw.print("Qt Charts, every sample");

    Timings reduced;
    const int width = int(chart->plotArea().width());
    for (int f = 0; f < frames; ++f) {
        const FrameTimer frame;
        for (int s = 0; s < store.count(); ++s) {
            const DecimatedSeries d = SeriesDecimator::decimate(store.series(s), t0, t1 + f % 2, width);
            QList<QPointF> points;
            // The reduction writes QCustomPlot's point type, so a scratch container is filled and
            // then copied over. That copy is part of the measured time.
            QCPGraphDataContainer columns;
            PlotCurveData::fill(columns, d, t0, t1 + f % 2, width, t0);
            for (const QCPGraphData &p : columns) {
                // Qt Charts cannot break a line: gaps are dropped here, so it draws less than QCustomPlot.
                if (!std::isnan(p.value))
                    points.append(QPointF(p.key, p.value));
            }
            lines[std::size_t(s)]->replace(points);
        }
        x->setRange(0, double(t1 - t0 + f % 2) / 1000);
        view.viewport()->repaint();
        reduced.add(frame);
    }
    reduced.print("Qt Charts, pixel columns (reduction included)");
}
#endif

void benchPageFullRange(const SeriesStore &store, int frames, const QString &picture)
{
    PlotsPage page(store);
    page.resize(Width, Height);
    page.show();
    // The plots must exist before series are assigned to them by index. The four lists hold 3, 3,
    // 2 and 2 series, the whole ten.
    page.setPlotCount(4);
    page.setPlotSeries(0, {SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi, SeriesIds::A1});
    page.setPlotSeries(1,
                       {SeriesIds::BatteryVoltage, SeriesIds::LowestCell, QStringLiteral("flight.current")});
    page.setPlotSeries(2, {SeriesIds::Altitude, SeriesIds::GroundSpeed});
    page.setPlotSeries(3, {SeriesIds::A2, QStringLiteral("flight.temperature1")});
    QCoreApplication::processEvents();
    // The stack is looked up inside the page so that each frame can force its painting and not
    // wait for the event loop.
    auto *plots = page.findChild<PlotStack *>();
    const qint64 t0 = *store.firstTimeMs();
    const qint64 t1 = *store.lastTimeMs() + 1;
    Timings timings;
    for (int f = 0; f < frames; ++f) {
        const FrameTimer frame;
        // A range one ms different each time, so every frame is a full redraw.
        page.showRange(t0, t1 + f % 2);
        plots->repaint();
        timings.add(frame);
    }
    timings.print("page, 10 series on 4 plots, full range", "goal: median <= 16");
    // Saved after the timings are printed, so writing the file does not count in them.
    if (!picture.isEmpty())
        std::printf("  picture %s: %s\n", qPrintable(picture),
                    page.savePicture(picture) ? "written" : "failed");
}

// Samples keep coming every 50 ms while the page follows the last 5 minutes
// with its default plots; its timer redraws at most ten times a second.
void benchLive(qint64 samples, int seconds)
{
    // A store of its own, because samples are added to it while the page is watching; the day
    // shared by the other parts stays as it was filled.
    SeriesStore store;
    fillDay(store, samples);
    PlotsPage page(store);
    page.resize(Width, Height);
    page.show();
    page.setLiveWindowMs(5 * 60 * 1000);
    QCoreApplication::processEvents();
    auto *plots = page.findChild<PlotStack *>();
    int redraws = 0;
    // Connected after the first events are processed, so the opening redraws are not counted.
    QObject::connect(plots, &QCustomPlot::afterReplot, [&redraws] { ++redraws; });

    // Live samples continue from the last stored time, which keeps the times rising.
    qint64 t = *store.lastTimeMs();
    QTimer feed;
    feed.setInterval(50);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        // Data time moves 50 ms per tick whatever the real delay, so late ticks make it fall
        // behind the wall clock. Values climb from 50 to 89 and start again.
        t += 50;
        for (int s = 0; s < store.count(); ++s)
            store.append(s, t, float(50 + (t / 50) % 40));
    });
    feed.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    // Appending the samples happens in the same event loop, so its cost is included with that of
    // the redraws.
    const double cpuBefore = ProcessFigures::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    const double cpu = ProcessFigures::cpuSeconds() - cpuBefore;
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    std::printf("live: following the last 5 minutes, %d s, samples every 50 ms in 10 series\n", seconds);
    report("redraws per second", redraws / wallSeconds, "at most 10");
    // For example, 0.8 s of CPU time over 20 s is 4 %.
    report("CPU, % of one core", 100 * cpu / wallSeconds, "goal <= 5");
    // Prints 1 if the page is still following the newest samples when the loop ends, else 0.
    report("following", page.isFollowingLive() ? 1 : 0);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen while QApplication is constructed, so the variable has to be set
    // before that. A value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 samples = argument(args, QStringLiteral("--samples"), 126000);
    const qint64 big = argument(args, QStringLiteral("--big"), 10'000'000);
    const int frames = int(argument(args, QStringLiteral("--frames"), 100));
    const int chartsFrames = int(argument(args, QStringLiteral("--charts-frames"), 10));
    const int liveSeconds = int(argument(args, QStringLiteral("--live-seconds"), 20));
    const qsizetype pictureAt = args.indexOf(QStringLiteral("--picture"));
    const QString picture = pictureAt >= 0 && pictureAt + 1 < args.size() ? args[pictureAt + 1] : QString();

    // --only store|libraries|page|live runs one part.
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1] : QString();
    // Without --only every part runs; a name that matches none of the four runs no part.
    const auto runs = [&only](const char *part) { return only.isEmpty() || only == QLatin1String(part); };

    if (runs("store")) {
        // Runs before the shared day is filled, so that day is not in the process while memory is
        // measured.
        benchStore(samples, big);
        benchLinkFrames(big);
    }
    // Filled once and read by the libraries and page parts, whichever of them run.
    SeriesStore day;
    fillDay(day, samples);
    if (runs("libraries")) {
        std::printf("libraries: 10 series of %lld samples in one plot, full range, %dx%d\n", samples, Width,
                    Height);
        benchCustomPlot(day, frames);
#ifdef BENCH_WITH_QT_CHARTS
        // Has its own frame count, 10 by default against 100 for QCustomPlot, so its p99 is simply
        // the slowest of ten frames.
        benchQtCharts(day, chartsFrames);
#else
        std::printf("  (Qt Charts not installed: qt6-charts-dev for the comparison)\n");
#endif
    }
    if (runs("page")) {
        std::printf("page: %dx%d\n", Width, Height);
        benchPageFullRange(day, frames, picture);
    }
    if (runs("live"))
        benchLive(samples, liveSeconds);
    return 0;
}
