/*
 * Sorts received bytes and decoded frames into a ring of time buckets and into running totals,
 * then derives a fault from either. Live use goes through figures(), which sums the recent buckets
 * and weighs them against the port's opening and the last byte, frame and hub times. A finished
 * recording goes through recordingFigures(), which reads the totals and ignores the port. Both
 * share judge(), whose tests run in order, the first match winning.
 */
#include "LinkDiagnosis.h"

#include "base/SaturatingMs.h"

#include <algorithm>

namespace {

constexpr qint64 FrameBytes = 11;
// Below this share of bytes in good frames, the stream is not the D-series one.
constexpr qint64 FramedShare = 10;
// Percent of 0x03 among the bytes from which the line looks inverted; a
// straight stream has about 1.5 %, an inverted one about 20 %.
constexpr qint64 InvertedPercent = 8;
// A floor under the ratio in judge(): without it, a single bad frame among four good ones would
// already count as damage.
constexpr qint64 DamagedAtLeast = 5;

// Rounded down; any ms of the 64-bit range, the lowest included.
qint64 slotOf(qint64 ms, qint64 bucketMs)
{
    // Division truncates towards zero, so a negative remainder takes one more off: -1 ms with 250
    // ms buckets gives slot -1, not 0.
    return ms / bucketMs - (ms % bucketMs < 0 ? 1 : 0);
}

qint64 since(qint64 thenMs, qint64 nowMs)
{
    return SaturatingMs::between(thenMs, nowMs);
}

double perSecond(qint64 count, qint64 ms)
{
    return double(count) * 1000 / double(ms);
}

// Expects a non-empty count, which judge() ensures through PatternBytes; with zero bytes the first
// test would hold. Idle bytes are tested first, so 100 bytes with 50 mostly idle and 8 of 0x03
// give OtherProtocol.
LinkFault patternFault(const LinkCounts &c)
{
    if (c.mostlyIdle * 2 >= c.bytes)
        return LinkFault::OtherProtocol;
    if (c.invertedDelimiters * 100 >= c.bytes * InvertedPercent)
        return LinkFault::Inverted;
    return LinkFault::WrongBaud;
}

} // namespace

void LinkDiagnosis::clear(qint64 fromMs)
{
    m_buckets.fill({});
    // One full turn behind the starting slot, so window() at fromMs leaves these unused buckets
    // out.
    m_bucketSlots.fill(slotOf(fromMs, BucketMs) - Buckets);
    m_scanner = {};
    m_totals = {};
    m_startMs = fromMs;
    m_openMs = -1;
    m_portLost = false;
    m_lastByteMs = -1;
    m_lastFrameMs = -1;
    m_lastHubMs = -1;
}

void LinkDiagnosis::reset(qint64 startMs)
{
    clear(startMs);
    portOpened(startMs);
}

void LinkDiagnosis::portOpened(qint64 ms)
{
    m_openMs = ms;
    m_portLost = false;
}

void LinkDiagnosis::portLost(qint64 /*ms*/)
{
    // A hang-up counts only for a port that was opened; before that it leaves the state as it is.
    m_portLost = m_openMs >= 0;
}

// Reuses a bucket by emptying it once its slot number differs, so nothing has to sweep the ring as
// time passes. The double modulo keeps the index in range for negative slots: slot -3 lands in
// bucket 17.
LinkCounts &LinkDiagnosis::bucketAt(qint64 ms)
{
    const qint64 slot = slotOf(ms, BucketMs);
    const auto i = std::size_t(((slot % Buckets) + Buckets) % Buckets);
    if (m_bucketSlots[i] != slot) {
        m_bucketSlots[i] = slot;
        m_buckets[i] = {};
    }
    return m_buckets[i];
}

void LinkDiagnosis::bytesReceived(QByteArrayView bytes, qint64 receivedMs)
{
    if (bytes.isEmpty())
        return;
    LinkCounts chunk;
    // The scanner lives on between chunks, while the counts start from zero here so that the same
    // chunk can be added to both the bucket and the totals.
    m_scanner.scan(bytes, chunk);
    bucketAt(receivedMs) += chunk;
    m_totals += chunk;
    m_lastByteMs = receivedMs;
    if (m_scanner.frameClosed())
        m_lastFrameMs = receivedMs;
}

void LinkDiagnosis::hubFrame(const HubFrameSample &sample)
{
    ++bucketAt(sample.timeMs).hubFrames;
    ++m_totals.hubFrames;
    m_lastHubMs = sample.timeMs;
}

void LinkDiagnosis::linkFrame(const LinkFrameSample &sample)
{
    ++bucketAt(sample.timeMs).linkFrames;
    ++m_totals.linkFrames;
}

// Checks slot numbers because a bucket keeps its old counts until it is reused. At 5100 ms the
// newest slot is 20, so slots 1 to 20 are summed.
LinkCounts LinkDiagnosis::window(qint64 nowMs) const
{
    const qint64 newest = slotOf(nowMs, BucketMs);
    LinkCounts sum;
    for (std::size_t i = 0; i < m_buckets.size(); ++i)
        if (m_bucketSlots[i] > newest - Buckets && m_bucketSlots[i] <= newest)
            sum += m_buckets[i];
    return sum;
}

LinkFigures LinkDiagnosis::figures(qint64 nowMs) const
{
    const LinkCounts counts = window(nowMs);
    // The window reaches back to its oldest bucket's start, or to the start.
    const qint64 windowStart = SaturatingMs::product(slotOf(nowMs, BucketMs) - Buckets + 1, BucketMs);
    // At 5100 ms the window starts at 250 ms, so rates divide by 4850 ms, not 5000. Just after the
    // start the span is held at one bucket, which avoids dividing by zero and inflated rates.
    const qint64 spanMs = std::max(since(std::max(windowStart, m_startMs), nowMs), BucketMs);

    LinkFigures f;
    f.bytesPerSecond = perSecond(counts.bytes, spanMs);
    f.linkFramesPerSecond = perSecond(counts.linkFrames, spanMs);
    f.hubFramesPerSecond = perSecond(counts.hubFrames, spanMs);
    f.badFramesPerSecond = perSecond(counts.badFrames, spanMs);
    f.msSinceByte = m_lastByteMs < 0 ? -1 : since(m_lastByteMs, nowMs);
    f.msSinceFrame = m_lastFrameMs < 0 ? -1 : since(m_lastFrameMs, nowMs);
    f.doubtfulValues = m_doubtfulCount ? m_doubtfulCount() : 0;
    if (m_openMs < 0)
        return f;
    // Counting from the later of last byte and opening gives a reopened port its full SilenceMs
    // before it is called silent.
    const bool silent = m_portLost || since(std::max(m_lastByteMs, m_openMs), nowMs) >= SilenceMs;
    // Sensors cannot be missed before the port could carry them.
    f.fault = silent ? silenceFault() : judge(counts, false, since(std::max(m_lastHubMs, m_openMs), nowMs));
    if (f.fault == LinkFault::LinkLost)
        f.lostAtMs = m_lastByteMs;
    return f;
}

// Frames that came through the port and stopped are the radio link's; none
// at all, or a port that hung up, point at the port and the wiring.
LinkFault LinkDiagnosis::silenceFault() const
{
    if (!m_portLost && m_lastFrameMs >= m_openMs && m_lastByteMs >= m_openMs)
        return LinkFault::LinkLost;
    return LinkFault::NoData;
}

LinkFault LinkDiagnosis::judge(const LinkCounts &c, bool silent, qint64 msWithoutHub)
{
    if (silent)
        return LinkFault::NoData;
    // With 1000 bytes, 9 good frames cover 99 bytes, under a tenth, and the pattern is examined;
    // 10 frames cover 110 and pass.
    if (c.bytes >= PatternBytes && c.goodFrames * FrameBytes * FramedShare < c.bytes)
        return patternFault(c);
    if (c.linkFrames > 0 && msWithoutHub >= NoHubMs)
        return LinkFault::NoHub;
    // Five bad frames against 20 good ones are reported; against 21 they are not.
    if (c.badFrames >= DamagedAtLeast && c.badFrames * 4 >= c.goodFrames)
        return LinkFault::DamagedFrames;
    return LinkFault::None;
}

LinkFigures LinkDiagnosis::recordingFigures(qint64 durationMs) const
{
    LinkFigures f;
    // One hub frame anywhere in the recording makes the time without hub zero, which rules out
    // NoHub.
    f.fault = judge(m_totals, m_totals.bytes == 0, m_totals.hubFrames == 0 ? durationMs : 0);
    const bool stopped =
        m_lastFrameMs >= 0 && since(m_lastByteMs, SaturatingMs::sum(m_startMs, durationMs)) >= SilenceMs;
    // A stop is reported only when judge() found nothing else. Started at 0 and lasting 60000 ms,
    // a recording whose last byte came at 57000 was silent for 3000 ms and is lost at 57000.
    if (f.fault == LinkFault::None && stopped) {
        f.fault = LinkFault::LinkLost;
        f.lostAtMs = m_lastByteMs;
    }
    return f;
}

QString LinkDiagnosis::text(LinkFault fault, QTime lostAt)
{
    switch (fault) {
    case LinkFault::None:
        break;
    case LinkFault::NoData:
        return QStringLiteral("Нет данных: проверьте порт и провода");
    case LinkFault::LinkLost:
        if (!lostAt.isValid())
            return QStringLiteral("Связь с моделью потеряна");
        return QStringLiteral("Связь с моделью потеряна в ") + lostAt.toString(QStringLiteral("HH:mm:ss"));
    case LinkFault::OtherProtocol:
        return QStringLiteral(
            "Похоже на протокол S.Port (приёмник серии X) — этот приёмник не передаёт телеметрию D-серии");
    case LinkFault::Inverted:
        return QStringLiteral("Похоже на инвертированный сигнал: нужен инвертор/другой вход");
    case LinkFault::WrongBaud:
        return QStringLiteral("Неверная скорость порта? Байты идут, но кадров D-серии (9600 бод) в них нет");
    case LinkFault::NoHub:
        return QStringLiteral("Нет данных от датчиков: хаб не подключён или не запитан");
    case LinkFault::DamagedFrames:
        return QStringLiteral("Много испорченных кадров: помехи или плохой контакт на линии");
    }
    return {};
}
