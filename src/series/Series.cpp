/*
 * Checks and cuts a stream of samples: append() refuses bad input, has the gap threshold judge the
 * pause, notes the index where a new piece begins and then stores the sample. The lookups read
 * those indices back, with index 0 as a case of its own because it is not listed.
 */
#include "Series.h"

#include "base/SaturatingMs.h"

#include <algorithm>
#include <cmath>

Series::Series(SeriesInfo info) : m_info(std::move(info)) {}

bool Series::append(qint64 timeMs, float value)
{
    if (std::isnan(value))
        return false;
    if (!m_samples.isEmpty()) {
        const qint64 pause = SaturatingMs::between(m_samples.lastTimeMs(), timeMs);
        if (pause < 0)
            return false;
        // Asked even when a break is pending, so that this pause can still teach the usual period.
        const bool gap = m_gap.takePause(pause);
        if (gap || m_breakPending)
            m_pieceStarts.push_back(quint32(m_samples.size()));
    }
    m_breakPending = false;
    m_samples.append(timeMs, value);
    return true;
}

void Series::clear()
{
    m_samples.clear();
    m_pieceStarts.clear();
    m_gap.reset();
    m_breakPending = false;
}

bool Series::startsPiece(qint64 index) const
{
    return index == 0 || std::binary_search(m_pieceStarts.begin(), m_pieceStarts.end(), quint32(index));
}

std::optional<float> Series::valueAtTime(qint64 timeMs) const
{
    // The first sample after the time: with samples at 1000 and 2000, asking for 2000 gives 2, so
    // sample 1 answers.
    const qint64 next = m_samples.lowerBound(timeMs + 1);
    if (next == 0)
        return std::nullopt;
    const qint64 at = next - 1;
    const bool inGap = next < size() ? startsPiece(next) : timeMs - timeAt(at) > m_gap.thresholdMs();
    if (inGap && timeMs != timeAt(at))
        return std::nullopt;
    return valueAt(at);
}

qint64 Series::memoryBytes() const
{
    return qint64(sizeof(*this)) + m_samples.memoryBytes() - qint64(sizeof(m_samples)) +
           qint64(m_pieceStarts.capacity() * sizeof(quint32));
}
