// bench_textview: memory and append cost of CompactTextView over a long session,
// offscreen. Prints figures; asserts nothing.
//
//   bench_textview [--lines N] [--stream-chars N] [--batch N]

#include "app/widgets/CompactTextView.h"
#include "../common/ProcessFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

// Resident memory after the allocator has handed back what it no longer uses.
qint64 settledResidentBytes()
{
    // Without the trim, heap blocks already freed could still count as resident and blur the
    // growth per line.
    malloc_trim(0);
    return ProcessFigures::residentBytes();
}

void report(const char *figure, double value, const char *goal = "")
{
    std::printf("  %-58s %14.2f   %s\n", figure, value, goal);
}

// repaint() paints at once, where update() would merge the requests into one. The result is the
// mean of 20: 4,000,000 ns in all gives 200 us.
double paintMicroseconds(CompactTextView &view)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i)
        view.viewport()->repaint();
    return double(timer.nsecsElapsed()) / 20 / 1000;
}

// The fallback serves only when the name is absent or comes last. A value that is not a number
// becomes 0.
qint64 argument(const QStringList &args, const QString &name, qint64 fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toLongLong() : fallback;
}

QString sampleLine(qint64 n, QChar fill)
{
    // 42 characters, different on every line.
    return QStringLiteral("%1 ").arg(n, 10, 10, QLatin1Char('0')) + QString(31, fill);
}

// Lines appended in batches, as the window flushes them once per repaint.
void benchLines(qint64 lines, int batch, QChar fill, const char *title)
{
    std::printf("%s: %lld lines of 42 characters, %d per append\n", title, lines, batch);
    CompactTextView view;
    view.resize(825, 433);
    view.show();
    QCoreApplication::processEvents();

    // Read once the view is shown and its first events are handled, so the window's own memory is
    // not charged to the lines.
    const qint64 before = settledResidentBytes();
    // Never more than half the lines, so the early and late spans cannot overlap: a run of 1,000
    // lines compares 500 with 500.
    const qint64 window = std::min<qint64>(10000, lines / 2);
    double earlyNs = 0;
    double lateNs = 0;
    double paintEarly = 0;
    QElapsedTimer timer;
    QStringList pending;
    qint64 appended = 0;
    while (appended < lines) {
        pending.clear();
        // The last batch may be shorter: 1,000,000 lines in batches of 22 end with one of 12.
        for (int i = 0; i < batch && appended + i < lines; ++i)
            pending.append(sampleLine(appended + i, fill));
        // Started after the batch is built, so making the strings is not counted as append time.
        timer.start();
        view.appendLines(pending);
        const qint64 ns = timer.nsecsElapsed();
        // A batch goes whole into the span where its first line falls; batches between the two
        // spans are timed but not added.
        if (appended < window)
            earlyNs += double(ns);
        else if (appended >= lines - window)
            lateNs += double(ns);
        appended += pending.size();
        // Zero doubles as "not measured yet", so the early paint is taken once, when the view
        // first holds `window` lines.
        if (paintEarly == 0 && appended >= window)
            paintEarly = paintMicroseconds(view);
        // Lets pending repaints run every hundred batches or so, outside the timed append.
        if ((appended / batch) % 100 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const qint64 after = settledResidentBytes();
    report("resident bytes per line", double(after - before) / double(lines), "QPlainTextEdit ~485");
    report("append time per line, first 10,000 lines (ns)", earlyNs / double(window));
    report("append time per line, last 10,000 lines (ns)", lateNs / double(window));
    report("  ratio late / early", lateNs / earlyNs);
    report("paint of a full viewport, after 10,000 lines (us)", paintEarly);
    report("paint of a full viewport, at the end (us)", paintMicroseconds(view));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    report("paint of a full viewport, scrolled to the middle (us)", paintMicroseconds(view));
    QElapsedTimer resize;
    resize.start();
    // Narrow enough that every line wraps once.
    view.resize(300, 433);
    // Inside the timed stretch, so work the resize leaves to the event loop is counted as well.
    QCoreApplication::processEvents();
    report("re-wrap after a width change (ms)", double(resize.nsecsElapsed()) / 1e6);
    // A check on the re-wrap: if every line wraps once, there are twice as many rows as lines.
    report("rows after the width change", double(view.rowCount()));
}

// The raw stream: one line growing by a few bytes' worth of text per append.
void benchStream(qint64 chars)
{
    constexpr int BytesPerAppend = 10;
    std::printf("stream: %lld characters on one line, %d bytes (%d characters) per append\n", chars,
                BytesPerAppend, BytesPerAppend * 3);
    CompactTextView view;
    view.resize(825, 433);
    view.show();
    QCoreApplication::processEvents();

    QString chunk;
    // Each byte becomes a space and two upper-case hex digits, starting with 7E and A3, so ten
    // bytes make 30 characters.
    for (int i = 0; i < BytesPerAppend; ++i)
        chunk += QStringLiteral(" %1").arg((i * 37 + 0x7E) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    // Whole chunks only: 10,000,000 characters give 333,333 appends, and the remaining 10 are
    // dropped.
    const qint64 appends = chars / chunk.size();
    const qint64 window = std::min<qint64>(10000, appends / 2);

    const qint64 before = settledResidentBytes();
    double earlyNs = 0;
    double lateNs = 0;
    QElapsedTimer timer;
    for (qint64 n = 0; n < appends; ++n) {
        timer.start();
        view.appendToLastLine(chunk);
        const qint64 ns = timer.nsecsElapsed();
        if (n < window)
            earlyNs += double(ns);
        else if (n >= appends - window)
            lateNs += double(ns);
        if (n % 1000 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const qint64 after = settledResidentBytes();
    // Memory is related to the bytes of the stream, not to the three characters that show each of
    // them.
    const double streamBytes = double(appends) * BytesPerAppend;
    report("resident bytes per stream byte (3 characters)", double(after - before) / streamBytes,
           "QPlainTextEdit 10-110");
    report("append time, first 10,000 appends (ns)", earlyNs / double(window));
    report("append time, last 10,000 appends (ns)", lateNs / double(window));
    report("  ratio late / early", lateNs / earlyNs);
    report("paint of a full viewport, at the end (us)", paintMicroseconds(view));
    view.verticalScrollBar()->setValue(0);
    report("paint of a full viewport, at the start (us)", paintMicroseconds(view));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is built, as its constructor chooses the platform. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 lines = argument(args, QStringLiteral("--lines"), 1000000);
    const qint64 streamChars = argument(args, QStringLiteral("--stream-chars"), 10000000);
    const int batch = int(argument(args, QStringLiteral("--batch"), 22));

    benchLines(lines, batch, QLatin1Char('x'), "ASCII lines (packet dump)");
    // The fill lies outside Latin-1, so this run shows what text costs when it cannot be held as
    // one byte per character in that encoding.
    benchLines(lines / 5, batch, QChar(0x0436), "Cyrillic lines (log)");
    benchStream(streamChars);
    return 0;
}
