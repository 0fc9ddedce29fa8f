/*
 * Finds how many bytes per second a raw stream carried by matching byte positions with the clock
 * readings inside it. Bytes go through feed into the link assembler, complete user data frames
 * into the hub decoder, and decoded clock words into ClockSink, which turns them into samples.
 * Then result chooses GPS or uptime reading, and fit keeps the longest consistent run and takes
 * median figures from it. All progress lives in Scan, so pieces must be fed in stream order.
 */
#include "RawPaceEstimator.h"

#include "decode/HubDataId.h"
#include "decode/HubDecoder.h"
#include "decode/LinkFrameAssembler.h"
#include "decode/RangeCheckError.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace {

// Collects the clock frames of the hub stream, each at the byte that completed it.
struct ClockSink
{
    std::vector<RawPaceEstimator::Sample> samples;
    // Set by feed before each decode, so every clock word of one link frame gets the same
    // position.
    qint64 offset = 0;
    // -1 means not seen; real words are 0 to 65535, so the two never mix.
    int hourMinute = -1;
    int dayMonth = -1;
    int year = -1;
    bool anyHour = false;

    void sensorFrame(int, int) {}
    void hubLogLine(const QString &) {}
    void hubFrameFound(int dataId, qint16 value)
    {
        // Unsigned, so that shifting out the high byte brings no sign bits along.
        const int word = quint16(value);
        if (dataId == HubDataId::HourMinute) {
            hourMinute = word;
        } else if (dataId == HubDataId::Second && hourMinute >= 0) {
            // The word 0x3A0B gives hour 0x0B = 11 and minute 0x3A = 58.
            const RawPaceEstimator::Sample s{offset, hourMinute & 0xff, hourMinute >> 8, word & 0xff};
            if (s.hour < 24 && s.minute < 60 && s.second < 60) {
                anyHour = anyHour || s.hour != 0;
                samples.push_back(s);
            }
            // Used up even when the time was out of range, so a later second never pairs with an
            // old minute.
            hourMinute = -1;
        } else if (dataId == HubDataId::DayMonth && dayMonth < 0) {
            dayMonth = word;
        } else if (dataId == HubDataId::Year && year < 0) {
            year = word;
        }
    }
};

struct Point
{
    qint64 offset;
    qint64 seconds; // unwrapped
};

// Samples that one clock running at a line's pace can explain, in order.
using Run = std::vector<Point>;

// Whether a sample can follow the run's last point; `out` is written only when it can.
bool continues(const Run &run, qint64 offset, qint64 seconds, qint64 period, Point &out)
{
    const Point &last = run.back();
    // Seconds forward from the last point, across a wrap too: with period 3600, from 3599 to 2 is
    // -3597, made 3. The last point may already be past the period.
    const qint64 step = ((seconds - last.seconds) % period + period) % period;
    const double bytes = double(offset - last.offset);
    // The margin of 1.5 s allows for whole seconds. At 30 bytes/s, 600 bytes may take up to 21.5
    // s.
    const double earliest = bytes / RawPaceEstimator::MaxBytesPerSecond - 1.5;
    const double latest = bytes / RawPaceEstimator::MinBytesPerSecond + 1.5;
    if (step < earliest || step > latest)
        return false;
    out = {offset, last.seconds + step};
    return true;
}

// The longest run: a garbled time or a clock that jumps (a GPS fix setting
// it) starts a run of its own.
Run longestRun(const std::vector<RawPaceEstimator::Sample> &samples, qint64 period)
{
    // Bounds the runs each sample is tried against, however garbled the stream is.
    constexpr size_t MaxRuns = 16;
    std::vector<Run> runs;
    for (const RawPaceEstimator::Sample &s : samples) {
        const qint64 seconds = s.hour * 3600 + s.minute * 60 + s.second;
        Point next{};
        // Earlier runs stay open, so after one bad time the next good one rejoins its old run. The
        // search stops at the first fit, which leaves `next` holding that run's point.
        auto fits = std::find_if(runs.begin(), runs.end(),
                                 [&](const Run &run) { return continues(run, s.offset, seconds, period, next); });
        if (fits != runs.end()) {
            fits->push_back(next);
            continue;
        }
        // The shortest run makes room before the new one is added.
        if (runs.size() == MaxRuns)
            runs.erase(std::min_element(runs.begin(), runs.end(),
                                        [](const Run &a, const Run &b) { return a.size() < b.size(); }));
        runs.push_back({{s.offset, seconds}});
    }
    auto best = std::max_element(runs.begin(), runs.end(),
                                 [](const Run &a, const Run &b) { return a.size() < b.size(); });
    return best == runs.end() ? Run{} : *best;
}

} // namespace

struct RawPaceEstimator::Scan
{
    LinkFrameAssembler assembler;
    HubDecoder hub;
    ClockSink sink;
    qint64 offset = 0; // of the first byte of the next piece
};

RawPaceEstimator::RawPaceEstimator() : m_scan(std::make_unique<Scan>()) {}

RawPaceEstimator::~RawPaceEstimator() = default;

// The assembler and decoder persist in Scan, so a frame may be split between two calls.
void RawPaceEstimator::feed(QByteArrayView bytes)
{
    LinkFrameAssembler &assembler = m_scan->assembler;
    for (qint64 i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        if (!assembler.feedOrdinary(b)) {
            const LinkFrameAssembler::Result result = assembler.feed(b);
            if (result.complete) {
                if (assembler.frame().type() == LinkFrame::TypeUserData) {
                    // Counts the bytes up to and including the one that completed the frame.
                    m_scan->sink.offset = m_scan->offset + i + 1;
                    try {
                        m_scan->hub.decodeUserDataTo(assembler.frame(), m_scan->sink);
                    } catch (const RangeCheckError &) {
                        // An overlong frame is dropped; the clock goes on in the next one.
                    }
                }
                assembler.clearFrame();
            }
        }
        assembler.commitByte(b);
    }
    m_scan->offset += bytes.size();
}

std::optional<RawPace> RawPaceEstimator::estimate(QByteArrayView bytes)
{
    RawPaceEstimator estimator;
    estimator.feed(bytes);
    return estimator.result();
}

std::optional<RawPace> RawPaceEstimator::result() const
{
    const ClockSink &sink = m_scan->sink;
    // A date or a nonzero hour marks the clock as GPS, since uptime senders leave the hour at 0.
    // Without both date words the zeros passed on make an invalid date, and no start is worked
    // out.
    const bool dated = sink.dayMonth >= 0 && sink.year >= 0;
    return fit(sink.samples, dated || sink.anyHour, dated ? sink.dayMonth & 0xff : 0,
               dated ? sink.dayMonth >> 8 : 0, dated ? sink.year : 0);
}

std::optional<RawPace> RawPaceEstimator::fit(const std::vector<Sample> &samples, bool gps, int day, int month,
                                             int year)
{
    // Uptime minutes wrap every hour; a GPS clock at midnight.
    const Run run = longestRun(samples, gps ? 86400 : 3600);
    if (run.size() < size_t(MinSamples) || run.back().seconds - run.front().seconds < MinSpanSeconds)
        return std::nullopt;
    // With 7 points half is 3, giving the spans 0-3, 1-4, 2-5 and 3-6.
    const size_t half = run.size() / 2;
    std::vector<double> paces;
    for (size_t i = 0; i + half < run.size(); ++i) {
        const qint64 span = run[i + half].seconds - run[i].seconds;
        // Two points may share a second, which would divide by zero.
        if (span > 0)
            paces.push_back(double(run[i + half].offset - run[i].offset) / double(span));
    }
    if (paces.empty())
        return std::nullopt;
    std::nth_element(paces.begin(), paces.begin() + qsizetype(paces.size() / 2), paces.end());
    RawPace pace;
    pace.bytesPerSecond = paces[paces.size() / 2];
    if (pace.bytesPerSecond < MinBytesPerSecond || pace.bytesPerSecond > MaxBytesPerSecond)
        return std::nullopt;
    pace.source = gps ? RawPace::Source::GpsTime : RawPace::Source::Uptime;
    // A two-digit year such as 24 becomes 2024.
    const QDate date(year < 100 ? 2000 + year : year, month, day);
    if (gps && date.isValid()) {
        // Each sample says when the file began; their median is what one
        // late frame cannot move.
        std::vector<qint64> starts;
        // A point at 12:00:00 that lies 10 s into the stream puts the start at 43190000 ms after
        // midnight.
        for (const Point &p : run)
            starts.push_back(p.seconds * 1000 - pace.msAt(p.offset));
        std::nth_element(starts.begin(), starts.begin() + qsizetype(starts.size() / 2), starts.end());
        pace.startUtcMs = date.startOfDay(Qt::UTC).toMSecsSinceEpoch() + starts[starts.size() / 2];
    }
    return pace;
}
