// The two decoding paths over the same bytes: the live core as the window
// drives it, the same core decoding quietly (a replay's seek), and BatchCore
// (exports, surveys). Over the simulator's flights, streams roughened with
// every fault the decoder knows, chunk splits at every offset and the fuzz
// corpus, they must give the same frames to subscribers, the same records,
// presented records, log lines, table and output file bytes; and an export
// must be byte for byte what an export through the live core gave.

#include "SimulatedFlight.h"

#include "capture/CaptureReader.h"
#include "core/BatchCore.h"
#include "core/DefaultTemplate.h"
#include "core/RecordObserver.h"
#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "decode/LinkStatus.h"
#include "decode/TelemetrySubscriber.h"
#include "export/CaptureSurvey.h"
#include "export/CsvExporter.h"
#include "export/ExportJob.h"
#include "export/JsonlExporter.h"
#include "core/SilentView.h"
#include "flight/FlightState.h"
#include "records/TTelemetryRecord.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using Chunks = std::vector<SimulatedFlight::Chunk>;
// QTest::addColumn and QFETCH carry the chunks through Qt's meta-type system, which needs this
// declaration.
Q_DECLARE_METATYPE(Chunks)

class TestDecodePaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samePresentation_data();
    void samePresentation();
    void splitAtEveryOffset();
    void sameExport_data();
    void sameExport();
    void sameSurvey();

private:
    QTemporaryDir m_dir;
    // Written once by initTestCase and read by both sides of sameExport.
    QString m_capture;
};

namespace {

// Zero point of the simulated clock: a chunk stamped 250 ms is decoded at 1'700'000'000'250.
constexpr qint64 StartUtcMs = 1'700'000'000'000;

QString recordText(const TTelemetryRecord &record)
{
    QStringList texts;
    for (int n = 0; n < TTelemetryRecord::SlotCount; ++n)
        texts << record.slot(n);
    return texts.join(QLatin1Char('|'));
}

// Everything a core hands out, as texts in order. Log lines and the other
// view calls are kept apart: BatchCore makes only the log lines.
struct Recorder : TelemetryView, TelemetrySubscriber, RecordObserver
{
    QStringList log;
    QStringList shown; // link status, live values and the hub counter at the end of each chunk
    // Hub and link frames share one list, so their order relative to each other is compared too.
    QStringList frames;
    QStringList presented;
    // Overwritten by showHubFrameCount and read by chunkDone; until a first count comes, the
    // chunks show "count -2".
    int hubCount = -2;

    void AddLogLine(const QString &text) override { log << text; }
    void appendStreamText(QLatin1StringView) override {}
    void showLinkStatus(const LinkStatus &status) override
    {
        const LinkTexts &t = status.texts();
        shown << QStringLiteral("link %1 %2 %3 %4 %5/%6 %7/%8")
                     .arg(t.rssiTx, t.rssiRx, t.a1, t.a2)
                     .arg(status.rxBar().shownPosition())
                     .arg(status.rxBar().maximum())
                     .arg(status.txBar().shownPosition())
                     .arg(status.txBar().maximum());
    }
    void appendPacketDumpLine(const QString &) override {}
    void showLiveValues(const LiveValues::Texts &texts) override
    {
        // A value that is not set becomes "-", which keeps it apart from one set to an empty text.
        QStringList parts;
        for (const auto &text : texts)
            parts << (text ? *text : QStringLiteral("-"));
        shown << QStringLiteral("live ") + parts.join(QLatin1Char(','));
    }
    // The window keeps the newest count of a chunk only.
    void showHubFrameCount(int count) override { hubCount = count; }
    // decode calls this after each chunk of the live and quiet paths. Only the count at that
    // moment is kept, so two paths may report it a different number of times within a chunk and
    // still agree.
    void chunkDone() { shown << QStringLiteral("count %1").arg(hubCount); }

    void hubFrame(const HubFrameSample &s) override
    {
        frames << QStringLiteral("hub %1 %2 %3").arg(s.dataId).arg(s.value).arg(s.timeMs);
    }
    void linkFrame(const LinkFrameSample &s) override
    {
        frames << QStringLiteral("link %1 %2 %3 %4 %5").arg(s.a1).arg(s.a2).arg(s.uplinkRssi).arg(s.downlinkRssi).arg(s.timeMs);
    }
    void recordPresented(const PresentedRecord &p) override
    {
        presented << QStringLiteral("%1 %2 %3 ").arg(p.index).arg(p.msCounter).arg(p.receivedMs) +
                         recordText(p.record);
    }
};

// Flattens the table row by row. It takes the abstract model, so the tables of both kinds of core
// fit.
QStringList tableCells(const QAbstractItemModel &model)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column)).toString();
    }
    return cells;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that was never written apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QByteArray userFrame(QByteArrayView cells)
{
    // The length is given because the header holds a zero byte, at which a plain C string would
    // end. The cells go in as they are, with no escaping, so a caller can place delimiter and
    // escape bytes on purpose.
    return QByteArray("\x7E\xFD\x06\x00", 4).append(cells).append('\x7E');
}

// The flight's bytes with every fault the decoder has words for: stray
// delimiters and escapes, hub pairs split by a frame boundary, bytes lost and
// changed, frames of bad format, and sensor frames that outgrow the decoder's
// buffer. Cut into chunks of 1 to 40 bytes.
Chunks roughened(const Chunks &clean, quint32 seed)
{
    // A fixed seed gives the same faults in each run. The chunk sizes below are drawn from the
    // same generator, so a change to the faults also moves the cuts.
    QRandomGenerator random(seed);
    static constexpr char Strays[] = {'\x7E', '\x7D', '\x5E', '\x5D', '\xFE', '\xFD', '\x3E', '\x3D'};
    QByteArray rough;
    std::vector<qint64> stamps;
    for (const SimulatedFlight::Chunk &chunk : clean) {
        for (const char c : chunk.bytes) {
            // Six of the 250 outcomes do damage, so about 2.4 % of the clean bytes meet a fault.
            switch (random.bounded(250)) {
            case 0:
                rough += Strays[random.bounded(int(sizeof Strays))];
                rough += c;
                break;
            case 1: // lost
                break;
            case 2:
                rough += char(random.bounded(256));
                break;
            case 3:
                rough += random.bounded(2) ? QByteArray("\x5D\x3E") : QByteArray("\x7D\x5D");
                rough += c;
                break;
            case 4: // a sensor frame that never closes
                rough += c;
                // The opening frame leaves four cells after 5E 10 and the eight that follow add
                // six each: 52 cells in a row with no 0x5E among them.
                rough += userFrame("\x5E\x10\x40\x40\x40\x40");
                for (int f = 0; f < 8; ++f)
                    rough += userFrame("\x40\x40\x40\x40\x40\x40");
                break;
            case 5: // a frame whose closing byte is not 0x7E
                rough += c;
                rough += QByteArray("\x7E\xFE\x10\x20\x30\x40\x00\x00\x00\x00\x11", 11);
                break;
            default:
                rough += c;
            }
            // Keeps one stamp per rough byte. resize fills only the new places, so when a fault
            // grows the stream from 100 to 102 bytes, stamps 100 and 101 get this chunk's time,
            // and a lost byte adds none.
            stamps.resize(size_t(rough.size()), chunk.ms);
        }
    }
    Chunks chunks;
    for (qsizetype at = 0; at < rough.size();) {
        // Draws 1 to 40 and clips to what is left: with 5 bytes remaining, a draw of 20 gives 5.
        const qsizetype size = std::min<qsizetype>(1 + random.bounded(40), rough.size() - at);
        // A new chunk can span several old ones. It takes the time of its last byte, so no byte is
        // delivered before its own stamp.
        chunks.push_back({stamps[size_t(at + size - 1)], rough.mid(at, size)});
        at += size;
    }
    return chunks;
}

// Pieces never cross a chunk of the source: 25 bytes at size 12 give 12, 12 and 1, all with the
// source chunk's time. The size must be above zero, or the inner loop would not advance.
Chunks rechunked(const Chunks &chunks, int size)
{
    Chunks out;
    for (const SimulatedFlight::Chunk &chunk : chunks) {
        for (qsizetype at = 0; at < chunk.bytes.size(); at += size)
            out.push_back({chunk.ms, chunk.bytes.mid(at, size)});
    }
    return out;
}

// A corpus seed as the fuzzer reads it is no stream of chunks; its bytes in chunks of 1 to 10 are one.
Chunks corpusChunks(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    Chunks chunks;
    qint64 ms = 0;
    // Sizes run 1, 2 and so on to 10, then start at 1 again, since 10 % 10 + 1 is 1. The offset
    // must advance by the old size before the size changes. The stamps go 7, 14, 21 ms, and mid()
    // shortens the last piece.
    for (qsizetype at = 0, size = 1; at < bytes.size(); at += size, size = size % 10 + 1)
        chunks.push_back({ms += 7, bytes.mid(at, size)});
    return chunks;
}

// A fixed offset of three hours, so the local times don't depend on the time zone of the machine
// running the test.
int utcOffset(qint64)
{
    return 3 * 3600;
}

// One core of either kind over the chunks, with a template, an output file,
// a table and every listener on.
struct Outcome
{
    Recorder recorder;
    QStringList records;
    QStringList table;
    QByteArray output;
    int hubFrameCount = 0;
};

// Live and Quiet both use a TelemetryCore and differ only in the call that takes a chunk; Batch
// uses a BatchCore.
enum class Path { Live, Quiet, Batch };

// Both branches set up their core in the same order: listeners and clock first, then file name and
// buffering, then startOutput, then the chunks. A step changed in one branch needs the same change
// in the other, or the comparison no longer tests the decoding alone.
std::unique_ptr<Outcome> decode(Path path, const Chunks &chunks, const QString &templateText, const QString &outputPath)
{
    auto outcome = std::make_unique<Outcome>();
    Recorder &r = outcome->recorder;
    // Both clocks hold this variable by reference and the loops set it before each chunk. A time
    // read during decoding is therefore the chunk's, never the machine's, and is the same on each
    // path.
    qint64 clockMs = 0;
    const auto clock = [&clockMs] { return clockMs; };
    const LocalClock local([&clockMs] { return StartUtcMs + clockMs; }, &utcOffset);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(StartUtcMs);
    // The paths under comparison write to the same file name. Without this, a path that wrote
    // nothing would be credited with the bytes of the one before.
    QFile::remove(outputPath);

    // Generic over the core: each branch calls it while its core, and with it the record store,
    // still exists.
    const auto keepRecords = [&](const TelemetryRecordStore &store) {
        for (qint64 i = 0; i < store.recordCount(); ++i)
            outcome->records << recordText(store.record(i));
    };
    if (path == Path::Batch) {
        BatchCore core(r, clock);
        core.addSubscriber(&r);
        core.setRecordObserver(&r);
        core.setLocalClock(local);
        // The table is read through a pointer after the last chunk, so the core is told to keep
        // one before any chunk arrives.
        core.setTableKept(true);
        core.startMsCounter(0);
        core.setTelemetryFileName(outputPath);
        core.setBufferedOutput(true);
        core.startOutput(outputPath, templateText, start);
        for (const SimulatedFlight::Chunk &chunk : chunks) {
            clockMs = chunk.ms;
            core.decodeChunk(chunk.bytes, chunk.ms);
        }
        // Output is buffered, so it must be flushed before the file is read back below.
        core.flushOutput();
        keepRecords(core.records());
        outcome->table = tableCells(*core.table());
        outcome->hubFrameCount = core.hubFrameCount();
    } else {
        TelemetryCore core(r, clock);
        core.addSubscriber(&r);
        core.setRecordObserver(&r);
        core.setLocalClock(local);
        core.startMsCounter(0);
        core.setTelemetryFileName(outputPath);
        core.setBufferedOutput(true);
        core.startOutput(outputPath, templateText, start);
        for (const SimulatedFlight::Chunk &chunk : chunks) {
            clockMs = chunk.ms;
            if (path == Path::Quiet)
                core.decodeChunkQuietly(chunk.bytes, chunk.ms);
            else
                core.decodeChunk(chunk.bytes, chunk.ms);
            r.chunkDone();
        }
        core.flushOutput();
        keepRecords(core.records());
        outcome->table = tableCells(core.table());
        outcome->hubFrameCount = core.decoder().hub().HubFrameCount();
    }
    outcome->output = fileBytes(outputPath);
    return outcome;
}

// The first difference of two lists, for a failure that says where.
QString firstDifference(const QStringList &a, const QStringList &b)
{
    // For a, b against a, c this gives #1: "b" / "c". The two texts go into one arg() call, which
    // fills both places at once, so a percent sign within a log line is not taken for a place
    // marker.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return QStringLiteral("#%1: \"%2\" / \"%3\"").arg(i).arg(a[i], b[i]);
    }
    // Reached when the common part is equal: either the lists are the same, or one is the longer.
    return a.size() == b.size() ? QString() : QStringLiteral("lengths %1 / %2").arg(a.size()).arg(b.size());
}

// A macro, so that a failure returns from the comparing function and is reported at the line of
// the list that differs.
#define COMPARE_LISTS(a, b) QVERIFY2((a) == (b), qPrintable(firstDifference((a), (b))))

// The first difference ends this function but not its caller, which has to ask QTest whether to go
// on. Frames are compared first, so a decoding difference is reported itself rather than through
// the records it alters. In the messages the other path's text stands before the live one's.
void compareOutcomes(const Outcome &live, const Outcome &other, bool batch)
{
    COMPARE_LISTS(other.recorder.frames, live.recorder.frames);
    COMPARE_LISTS(other.recorder.log, live.recorder.log);
    COMPARE_LISTS(other.recorder.presented, live.recorder.presented);
    COMPARE_LISTS(other.records, live.records);
    COMPARE_LISTS(other.table, live.table);
    QCOMPARE(other.output, live.output);
    QCOMPARE(other.hubFrameCount, live.hubFrameCount);
    // decode never calls chunkDone for a batch run, so its shown list can't match the live one.
    if (!batch)
        COMPARE_LISTS(other.recorder.shown, live.recorder.shown);
}

} // namespace

void TestDecodePaths::initTestCase()
{
    // A failure here makes Qt Test skip the other tests, so sameExport can rely on the capture
    // being there.
    QVERIFY(m_dir.isValid());
    m_capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    QCOMPARE(SimulatedFlight::run(5, 200'000).writeCapture(m_capture, StartUtcMs), QString());
}

void TestDecodePaths::samePresentation_data()
{
    // The column names must match the variable names in the QFETCH lines of samePresentation.
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QString>("templateText");
    const Chunks flight = SimulatedFlight::run(1, 300'000).chunks;
    const Chunks walk = SimulatedFlight::walkAway(2, 200'000).chunks;
    const QString defaultTemplate = DefaultTemplate::outputText();
    QTest::newRow("flight") << flight << defaultTemplate;
    QTest::newRow("walk away") << walk << QStringLiteral("Высота altitude м; gpsa_ltitude; A1A2rssitxrssirx\r\n");
    QTest::newRow("flight byte by byte") << rechunked(SimulatedFlight::run(3, 60'000).chunks, 1) << defaultTemplate;
    QTest::newRow("flight in 12s") << rechunked(flight, 12) << defaultTemplate;
    QTest::newRow("rough") << roughened(flight, 7) << defaultTemplate;
    QTest::newRow("rough walk") << roughened(walk, 8) << QStringLiteral("ampere;temp1temp2rpmfuel;gpsspeed\r\n");
    QTest::newRow("no template") << roughened(flight, 9) << QString();
    // A flight controller's schedule and conventions, with values no FrSky sensor sends.
    QTest::newRow("betaflight") << SimulatedFlight::betaflight(4, 200'000).chunks << defaultTemplate;
    QTest::newRow("rough betaflight") << roughened(SimulatedFlight::betaflight(5, 120'000).chunks, 10)
                                      << QStringLiteral("gpslatitude;gpslongtitude;a1a2 temp1;temp2 rpm\r\n");
    const QDir corpus(QStringLiteral(FUZZ_CORPUS));
    // Each file in the directory becomes a row of its own, so a new seed needs no change here. It
    // must yield at least one frame, though, because samePresentation fails on a stream without
    // any.
    for (const QString &name : corpus.entryList(QDir::Files))
        QTest::newRow(qPrintable(QStringLiteral("corpus ") + name)) << corpusChunks(corpus.filePath(name))
                                                                     << defaultTemplate;
}

void TestDecodePaths::samePresentation()
{
    QFETCH(Chunks, chunks);
    QFETCH(QString, templateText);
    // The three runs share this file in turn: decode removes it at its start and reads it back
    // before returning.
    const QString output = m_dir.filePath(QStringLiteral("out.txt"));
    const auto live = decode(Path::Live, chunks, templateText, output);
    // A stream that gave nothing would prove nothing.
    QVERIFY(!live->recorder.frames.isEmpty());
    {
        const auto quiet = decode(Path::Quiet, chunks, templateText, output);
        compareOutcomes(*live, *quiet, false);
    }
    // Runs even when the quiet comparison failed, so one row can report a difference in both
    // paths.
    const auto batch = decode(Path::Batch, chunks, templateText, output);
    compareOutcomes(*live, *batch, true);
}

// Every place a chunk can end, a frame's start, an escape pair, a hub pair,
// the data IDs at the edges and an overflowing frame among them.
void TestDecodePaths::splitAtEveryOffset()
{
    // A short flight comes first, so the hand-made frames below meet decoders that already carry
    // state.
    QByteArray bytes = SimulatedFlight::run(11, 1'500).bytes();
    // Data IDs either side of the record path's and the subscribers' last.
    bytes += userFrame("\x5E\x31\x01\x02\x5E\x32");
    // The frame before ends in 5E 32 and this one begins with 03 04, so the data ID and its value
    // lie on either side of a frame boundary.
    bytes += userFrame("\x03\x04\x5E\x3F\x05\x06");
    bytes += userFrame("\x5E\x40\x07\x08\x5E\x5E");
    bytes += userFrame("\x5E\x10\x5D\x3E\x5D\x5E");
    // Built by hand, with seven bytes between the header and the closing 0x7E where the userFrame
    // calls here pass six.
    bytes += QByteArray("\x7E\xFD\x06\x00\x7D\x5E\x5D\x3D\x01\x02\x03\x7E", 12);
    bytes += userFrame("\x5E\x10\x40\x40\x40\x40");
    for (int f = 0; f < 8; ++f)
        bytes += userFrame("\x40\x40\x40\x40\x40\x40");
    bytes += QByteArray("\x7E\xFE\x10\x20\x30\x40\x00\x00\x00\x00\x11", 11);
    // More flight after the faults, so the paths must also agree on how they recover.
    bytes += SimulatedFlight::run(12, 700).bytes();
    const QString output = m_dir.filePath(QStringLiteral("split.txt"));
    const QString templateText = DefaultTemplate::outputText();
    // Both ends are included: at 0 the first chunk is empty, at bytes.size() the second one is.
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        // The chunks are stamped 10 and 20 ms, so anything stamped on the wrong side of the split
        // shows up as a difference.
        const Chunks chunks{{10, bytes.left(at)}, {20, bytes.mid(at)}};
        const auto live = decode(Path::Live, chunks, templateText, output);
        const auto quiet = decode(Path::Quiet, chunks, templateText, output);
        const auto batch = decode(Path::Batch, chunks, templateText, output);
        // The bytes are the same for each offset, so their content is checked once. Exactly one
        // such log line is expected, and editing the frames above can change that number.
        if (at == 0) {
            QVERIFY(!live->recorder.presented.isEmpty());
            QVERIFY(live->recorder.log.filter(QStringLiteral("ERR ON READING")).size() == 1);
        }
        compareOutcomes(*live, *quiet, false);
        compareOutcomes(*live, *batch, true);
        // Stops at the first bad offset, since compareOutcomes returns only from itself and its
        // messages don't say where the split was.
        if (QTest::currentTestFailed()) {
            qWarning("split at %lld", static_cast<long long>(at));
            return;
        }
    }
}

namespace {

// An export as ExportJob made it before, through the live core.
QByteArray liveExport(const QString &capture, ExportFormat::Kind format, const QString &templateText,
                      const QString &path)
{
    CaptureReader reader(capture);
    SilentView view;
    qint64 clockMs = 0;
    TelemetryCore core(view, [&clockMs] { return clockMs; });
    core.setLocalClock(LocalClock([&clockMs] { return StartUtcMs + clockMs; },
                                  [](qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc(); }));
    FlightState flight;
    core.addSubscriber(&flight);
    core.startMsCounter(0);
    // Declared before the exporters that write to it, so it is destroyed after them. For the
    // template format it stays closed, as the core writes that file itself.
    QFile file(path);
    std::unique_ptr<CsvExporter> csv;
    std::unique_ptr<JsonlExporter> jsonl;
    if (format == ExportFormat::Template) {
        QFile::remove(path);
        core.setTelemetryFileName(path);
        core.setBufferedOutput(true);
        core.startOutput(path, templateText);
    } else {
        // The empty result of a failed open is caught by the size check in sameExport.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        if (format == ExportFormat::Csv) {
            csv = std::make_unique<CsvExporter>(file, flight, StartUtcMs);
            csv->writeHeader();
            // The csv exporter is driven by presented records and the jsonl exporter by decoded
            // frames, hence the two ways of attaching them.
            core.setRecordObserver(csv.get());
        } else {
            jsonl = std::make_unique<JsonlExporter>(file, StartUtcMs);
            core.addSubscriber(jsonl.get());
        }
    }
    CaptureReader::Record record;
    while (reader.next(record)) {
        // Set before the chunk is decoded, so times asked for meanwhile are those of the capture.
        clockMs = record.receivedMs;
        core.decodeChunk(record.bytes, record.receivedMs);
    }
    if (format == ExportFormat::Template) {
        core.flushOutput();
    } else {
        // The exporters must flush while the file is still open, and the file must be closed
        // before its bytes are read back.
        if (csv)
            csv->flush();
        if (jsonl)
            jsonl->flush();
        file.close();
    }
    return fileBytes(path);
}

} // namespace

void TestDecodePaths::sameExport_data()
{
    QTest::addColumn<ExportFormat::Kind>("format");
    QTest::newRow("csv") << ExportFormat::Csv;
    QTest::newRow("jsonl") << ExportFormat::Jsonl;
    QTest::newRow("template") << ExportFormat::Template;
}

void TestDecodePaths::sameExport()
{
    QFETCH(ExportFormat::Kind, format);
    const QString templateText = DefaultTemplate::outputText();
    const QByteArray before = liveExport(m_capture, format, templateText, m_dir.filePath(QStringLiteral("live.out")));
    // Guards against two failures that agree: an empty result, or the nine bytes of "(missing)",
    // would not pass.
    QVERIFY(before.size() > 10'000);

    const QString target = m_dir.filePath(QStringLiteral("job.out"));
    // The job gets a reader of its own, because reading a capture uses the reader up.
    ExportJob job(std::make_unique<CaptureReader>(m_capture), m_capture, format, templateText);
    QString error;
    // begin, run and finish go in this order. run reports nothing here, so errors are checked at
    // begin and finish, and the target is read only after finish.
    QVERIFY2(job.begin(target, &error), qPrintable(error));
    job.run();
    QVERIFY2(job.finish(&error), qPrintable(error));
    QCOMPARE(fileBytes(target), before);
}

void TestDecodePaths::sameSurvey()
{
    // A capture with every fault, so the errors are counted and kept.
    const QString path = m_dir.filePath(QStringLiteral("rough.dtlog"));
    // Starts from an empty flight and takes only the chunks, which writeCapture then stores like
    // those of a simulated one.
    SimulatedFlight rough;
    rough.chunks = roughened(SimulatedFlight::run(6, 120'000).chunks, 13);
    QCOMPARE(rough.writeCapture(path, StartUtcMs), QString());

    CaptureReader reader(path);
    // The loop below reads the same reader again, so this call has to leave it at the first
    // record. Otherwise the core would get no chunks and the check for more than 10 errors would
    // fail.
    const CaptureSurvey survey = CaptureSurvey::of(reader);

    SilentView view;
    TelemetryCore core(view);
    // Counts what the live core hands to subscribers, as a reference for the survey's own totals.
    struct Counter : TelemetrySubscriber
    {
        void hubFrame(const HubFrameSample &) override { ++hub; }
        void linkFrame(const LinkFrameSample &) override { ++link; }
        qint64 hub = 0;
        qint64 link = 0;
    } counter;
    core.addSubscriber(&counter);
    CaptureReader::Record record;
    while (reader.next(record))
        core.decodeChunk(record.bytes, record.receivedMs);

    // Makes sure the roughened stream did produce errors, so the error comparisons below are not
    // between zeros and empty lists.
    QVERIFY(view.streamErrors() > 10);
    QCOMPARE(survey.linkFrames, counter.link);
    QCOMPARE(survey.hubFrames, counter.hub);
    QCOMPARE(survey.records, core.records().recordCount());
    QCOMPARE(survey.streamErrors, view.streamErrors());
    QCOMPARE(survey.firstStreamErrors, view.firstErrors());
}

// Runs with a QCoreApplication and needs no display. The moc file is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDecodePaths)
#include "tst_DecodePaths.moc"
