#pragma once

#include "GapThreshold.h"
#include "SeriesInfo.h"
#include "SeriesSamples.h"

#include <optional>
#include <vector>

// One named curve: samples in time order, cut into pieces where no sample
// came for longer than the gap threshold, so drawing never joins across a pause.
class Series
{
public:
    explicit Series(SeriesInfo info);

    const SeriesInfo &info() const { return m_info; }
    const QString &id() const { return m_info.id; }
    const QString &label() const { return m_info.label; }
    const QString &unit() const { return m_info.unit; }

    // False, storing nothing, for a time before the last sample or a value that is not a number.
    bool append(qint64 timeMs, float value);
    // The next sample starts a new piece, whatever the pause.
    void breakCurve() { m_breakPending = true; }
    void clear();

    // The same series elsewhere, whose equal samples this one keeps no copy of (SeriesSamples::setTwin).
    void setTwin(const Series *twin) { m_samples.setTwin(twin ? &twin->m_samples : nullptr); }

    GapThreshold &gapThreshold() { return m_gap; }
    const SeriesSamples &samples() const { return m_samples; }
    qint64 size() const { return m_samples.size(); }
    bool isEmpty() const { return m_samples.isEmpty(); }
    qint64 timeAt(qint64 index) const { return m_samples.timeAt(index); }
    float valueAt(qint64 index) const { return m_samples.valueAt(index); }
    qint64 lowerBound(qint64 timeMs) const { return m_samples.lowerBound(timeMs); }
    qint64 lowerBound(qint64 timeMs, qint64 from) const { return m_samples.lowerBound(timeMs, from); }

    // The sample begins a piece: it is the first, or the pause before it was a gap.
    bool startsPiece(qint64 index) const;
    qint64 pieceCount() const { return isEmpty() ? 0 : qint64(m_pieceStarts.size()) + 1; }
    // The value the curve shows at a time: that of the last sample at or before
    // it, unless the time falls in a gap or beyond the threshold after the end.
    std::optional<float> valueAtTime(qint64 timeMs) const;

    qint64 memoryBytes() const;

private:
    SeriesInfo m_info;
    SeriesSamples m_samples;
    GapThreshold m_gap;
    std::vector<quint32> m_pieceStarts; // indices after 0 that begin a piece, ascending
    bool m_breakPending = false;
};
