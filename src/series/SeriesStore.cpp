/*
 * Hands out indices for ids and holds each series on the heap, in a vector that only grows, so an
 * index or a reference stays good while more are added. Appending by id resolves to the indexed
 * append, where an accepted sample raises the revision. Time range, sample count and memory are
 * worked out afresh on each call.
 */
#include "SeriesStore.h"

#include <algorithm>

int SeriesStore::addSeries(const SeriesInfo &info)
{
    const int known = indexOf(info.id);
    if (known >= 0)
        return known;
    m_series.push_back(std::make_unique<Series>(info));
    const int index = count() - 1;
    m_byId.insert(info.id, index);
    // A series added after setTwin gets its namesake here; setTwin itself reaches only those
    // already present.
    findTwin(*m_series.back());
    ++m_revision;
    return index;
}

void SeriesStore::setTwin(const SeriesStore *twin)
{
    m_twin = twin;
    for (auto &s : m_series)
        findTwin(*s);
}

void SeriesStore::findTwin(Series &series) const
{
    // The namesake is looked up once, so a series the twin gains later is not linked until setTwin
    // runs again.
    const int twin = m_twin ? m_twin->indexOf(series.id()) : -1;
    series.setTwin(twin >= 0 ? &m_twin->series(twin) : nullptr);
}

bool SeriesStore::append(int index, qint64 timeMs, float value)
{
    // An id not found arrives as -1 and fails the range check before series() could index with it.
    if (index < 0 || index >= count() || !series(index).append(timeMs, value))
        return false;
    ++m_revision;
    return true;
}

bool SeriesStore::append(const QString &id, qint64 timeMs, float value)
{
    return append(indexOf(id), timeMs, value);
}

void SeriesStore::breakCurves()
{
    for (auto &s : m_series)
        s->breakCurve();
}

void SeriesStore::clearSamples()
{
    for (auto &s : m_series)
        s->clear();
    ++m_revision;
}

std::optional<qint64> SeriesStore::firstTimeMs() const
{
    std::optional<qint64> first;
    for (const auto &s : m_series) {
        if (!s->isEmpty())
            first = std::min(first.value_or(s->timeAt(0)), s->timeAt(0));
    }
    return first;
}

std::optional<qint64> SeriesStore::lastTimeMs() const
{
    std::optional<qint64> last;
    for (const auto &s : m_series) {
        if (!s->isEmpty())
            last = std::max(last.value_or(s->samples().lastTimeMs()), s->samples().lastTimeMs());
    }
    return last;
}

qint64 SeriesStore::sampleCount() const
{
    qint64 total = 0;
    for (const auto &s : m_series)
        total += s->size();
    return total;
}

qint64 SeriesStore::memoryBytes() const
{
    qint64 total = qint64(sizeof(*this)) + qint64(m_series.capacity() * sizeof(m_series[0]));
    for (const auto &s : m_series)
        total += s->memoryBytes();
    return total;
}
