/*
 * Turns a recording and a time range into plain values that the report can draw without the
 * recording. The range is first clamped to the recording and stored, since the later steps read it
 * from the fields. One decoding then yields the series, from which the fixes, curves and summary
 * lines are copied; a second one replays the alarms and keeps the journal lines of the range. The
 * replay takes over the reader, so it has to come last.
 */
#include "FlightReportContent.h"

#include "alarmwatch/RecordingAlarms.h"
#include "base/Duration.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureReader.h"
#include "flight/Sender.h"
#include "series/SeriesIds.h"
#include "session/RecordingSeries.h"

#include <QDateTime>
#include <QFileInfo>

#include <functional>
#include <limits>

namespace {

// The alarms are replayed this much at a time: the journal's lines belong to
// the range to within a step.
constexpr qint64 AlarmStepMs = 200;

// A series that is absent and one without samples both come back as null, so callers have one case
// to handle. The pointer leads into the store and is good only while the store lives.
const Series *seriesOf(const SeriesStore &store, const QString &id)
{
    const int index = store.indexOf(id);
    return index >= 0 && !store.series(index).isEmpty() ? &store.series(index) : nullptr;
}

// The extreme of the samples in the range, by `better`.
std::optional<double> extreme(const Series *series, const ReportRange &range,
                              const std::function<bool(double, double)> &better)
{
    if (!series)
        return std::nullopt;
    std::optional<double> found;
    // Both ends of the range count. An empty optional means that no sample fell inside it, which
    // is not the same as an extreme of 0.
    for (qint64 i = series->lowerBound(range.fromMs); i < series->size() && series->timeAt(i) <= range.toMs; ++i) {
        const double v = series->valueAt(i);
        if (!found || better(v, *found))
            found = v;
    }
    return found;
}

std::optional<double> highest(const Series *series, const ReportRange &range)
{
    return extreme(series, range, std::greater<double>());
}

std::optional<double> lowest(const Series *series, const ReportRange &range)
{
    return extreme(series, range, std::less<double>());
}

// The charge counted up to a moment: the last sample at or before it.
double consumedAt(const Series *consumed, qint64 ms)
{
    if (!consumed)
        return 0;
    // At the range's last millisecond every sample is at or before it.
    const qint64 after = ms < std::numeric_limits<qint64>::max() ? consumed->lowerBound(ms + 1) : consumed->size();
    // With samples at 1000, 2000 and 3000 ms and a moment of 2000, the bound for 2001 is index 2,
    // so the sample at index 1 is taken. Nothing that early counts as 0.
    return after > 0 ? consumed->valueAt(after - 1) : 0;
}

QString valueText(const std::optional<double> &v, int decimals, const QString &unit)
{
    return v ? QString::number(*v, 'f', decimals) + u' ' + unit : QStringLiteral("нет данных");
}

// Shown in the time zone of the machine that writes the report, not in UTC.
QString moment(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

std::optional<FlightReportContent> FlightReportContent::gather(std::unique_ptr<CaptureReader> reader,
                                                               const QString &name, const ReportRange &range,
                                                               const AlarmSettings &alarms, QString *error,
                                                               Sender sender)
{
    if (!reader->isValid()) {
        *error = reader->errorText();
        return std::nullopt;
    }
    const qint64 durationMs = reader->summary().durationMs;
    FlightReportContent content;
    content.m_title = QFileInfo(name).fileName();
    content.m_fromMs = qMax<qint64>(0, range.fromMs);
    // The default end, the largest qint64, becomes the recording's duration here, so a range left
    // at its defaults is the whole recording.
    content.m_toMs = qMin(range.toMs, durationMs);
    // The first test catches a reversed range, the second a start at or past the end: 60000 is
    // refused for a recording of 60000 ms. A recording of zero length still passes with a start of
    // 0.
    if (content.m_fromMs > content.m_toMs || (durationMs > 0 && content.m_fromMs >= durationMs)) {
        *error = name + QStringLiteral(": в диапазоне нет записи (её длительность ") + Duration::text(durationMs) +
                 u')';
        return std::nullopt;
    }
    const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(*reader, sender);
    const ReportRange clamped{content.m_fromMs, content.m_toMs};
    content.takeSeries(*recording, clamped);
    content.takeSummary(*recording, reader->startUtcMs());
    if (!content.takeJournal(std::move(reader), name, alarms, sender, error))
        return std::nullopt;
    return content;
}

FlightReportContent::Curve FlightReportContent::curveOf(const Series *series, const QString &title) const
{
    Curve curve{title, series ? series->unit() : QString(), {}};
    if (!series)
        return curve;
    // Times are made relative to the range: with a start of 5000 ms, a sample at 6200 gets x =
    // 1200.
    for (qint64 i = series->lowerBound(m_fromMs); i < series->size() && series->timeAt(i) <= m_toMs; ++i) {
        // The first sample taken opens a piece even if the range begins in the middle of one. A
        // list is opened only when a point follows at once, so no piece is ever empty, and the
        // plot relies on that.
        if (curve.pieces.isEmpty() || series->startsPiece(i))
            curve.pieces.append(QList<QPointF>());
        curve.pieces.last().append(QPointF(double(series->timeAt(i) - m_fromMs), series->valueAt(i)));
    }
    return curve;
}

void FlightReportContent::takeSeries(const RecordingSeries &recording, const ReportRange &range)
{
    for (const FlightTrack::Fix &fix : recording.track().fixes()) {
        // Fixes are copied, because the recording is released when gather() returns.
        if (range.contains(fix.timeMs))
            m_fixes.push_back(fix);
    }
    const SeriesStore &store = recording.store();
    const Series *height = seriesOf(store, SeriesIds::Altitude);
    // The fallback applies when the series has no sample in the whole recording, whatever the
    // range holds. takeSummary() makes the same choice, so the highest value belongs to the
    // plotted curve; change both together.
    if (!height)
        height = seriesOf(store, QStringLiteral("flight.altitudeAboveHome"));
    const Series *battery = seriesOf(store, SeriesIds::BatteryVoltage);
    if (!battery)
        battery = seriesOf(store, SeriesIds::LowestCell);
    // All four curves are listed even without data; such a plot keeps its place on the page and
    // says so.
    m_curves = {curveOf(height, QStringLiteral("Высота")),
                curveOf(seriesOf(store, SeriesIds::GroundSpeed), QStringLiteral("Скорость")),
                curveOf(battery, QStringLiteral("Батарея")),
                curveOf(seriesOf(store, SeriesIds::UplinkRssi), QStringLiteral("Сигнал на модели (RSSI)"))};
}

void FlightReportContent::takeSummary(const RecordingSeries &recording, qint64 startUtcMs)
{
    const SeriesStore &store = recording.store();
    const ReportRange range{m_fromMs, m_toMs};
    const Series *height = seriesOf(store, SeriesIds::Altitude);
    if (!height)
        height = seriesOf(store, QStringLiteral("flight.altitudeAboveHome"));
    // Consumption is the counter at the range's end less its value 1 ms before the start: 850 less
    // 300 gives 550. With no sample before the start the whole counter is taken.
    const Series *consumed = seriesOf(store, QStringLiteral("flight.consumed"));
    const auto rssi = [&](const QString &id) {
        const std::optional<double> v = lowest(seriesOf(store, id), range);
        return v ? QString::number(*v, 'f', 0) : QStringLiteral("нет данных");
    };
    m_summary = {
        {QStringLiteral("Начало"), moment(CaptureFormat::utcAt(startUtcMs, m_fromMs))},
        {QStringLiteral("Конец"), moment(CaptureFormat::utcAt(startUtcMs, m_toMs))},
        {QStringLiteral("Длительность"), Duration::text(m_toMs - m_fromMs)},
        {QStringLiteral("Отправитель"), SenderNames::text(recording.flight().sender().sender())},
        {QStringLiteral("Наибольшая высота"), valueText(highest(height, range), 1, QStringLiteral("м"))},
        {QStringLiteral("Наибольшее удаление"),
         valueText(highest(seriesOf(store, QStringLiteral("flight.distanceToHome")), range), 0, QStringLiteral("м"))},
        {QStringLiteral("Наибольшая скорость"),
         valueText(highest(seriesOf(store, SeriesIds::GroundSpeed), range), 1, QStringLiteral("км/ч"))},
        {QStringLiteral("Наименьший сигнал"),
         QStringLiteral("на модели ") + rssi(SeriesIds::UplinkRssi) + QStringLiteral(", на пульте ") +
             rssi(SeriesIds::DownlinkRssi)},
        {QStringLiteral("Наименьшее напряжение банки"),
         valueText(lowest(seriesOf(store, SeriesIds::LowestCell), range), 2, QStringLiteral("В"))},
        {QStringLiteral("Израсходовано"),
         QString::number(consumedAt(consumed, m_toMs) - consumedAt(consumed, m_fromMs - 1), 'f', 0) +
             QStringLiteral(" мА·ч")},
    };
}

bool FlightReportContent::takeJournal(std::unique_ptr<CaptureReader> reader, const QString &name,
                                      const AlarmSettings &alarms, Sender sender, QString *error)
{
    RecordingAlarms replay(alarms);
    replay.setSender(sender);
    if (!replay.open(std::move(reader), name, error))
        return false;
    qsizetype first = -1;
    qsizetype last = -1;
    // The replay runs from the recording's beginning and stops once the range's end is reached.
    // The journal's size before a step is noted because the step that reaches the start may
    // already have added lines of the range: if steps land on 800 and 1000 and the range starts at
    // 900, the lines of the second step are kept.
    for (bool more = true; more && last < 0;) {
        const qsizetype before = replay.journal().size();
        more = replay.step(AlarmStepMs);
        if (first < 0 && replay.positionMs() >= m_fromMs)
            first = before;
        if (replay.positionMs() >= m_toMs)
            last = replay.journal().size();
    }
    // A replay that ends before the range's end leaves `last` at -1, and the journal is taken to
    // its end. If even the start was not reached, the journal stays empty.
    if (first >= 0)
        m_journal = replay.journal().mid(first, (last < 0 ? replay.journal().size() : last) - first);
    return true;
}
