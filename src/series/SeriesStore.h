#pragma once

#include "Series.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

// Every series of a session by id, for any producer: the link subscriber, the
// flight state, whatever comes later. Producers add a series once and append
// (series, time, value); views read it on the same thread and poll revision()
// to know when to redraw. Series keep their place: an index stays valid.
class SeriesStore
{
public:
    // The index of the series with info.id, added when new; a known series keeps its label and unit.
    int addSeries(const SeriesInfo &info);
    // -1 when no series has the id.
    int indexOf(const QString &id) const { return m_byId.value(id, -1); }
    int count() const { return int(m_series.size()); }
    const Series &series(int index) const { return *m_series[std::size_t(index)]; }
    Series &series(int index) { return *m_series[std::size_t(index)]; }

    // False, storing nothing, as Series::append, or for an unknown series.
    bool append(int index, qint64 timeMs, float value);
    bool append(const QString &id, qint64 timeMs, float value);

    // Every curve starts a new piece with its next sample, as when the link changes hands.
    void breakCurves();
    // The samples go; the series and their indices stay.
    void clearSamples();

    // A store of the same samples, such as a replay's curves read ahead: each
    // series holds the samples it shares with its namesake there once. The
    // twin must not change while set and must outlive that; null ends it.
    void setTwin(const SeriesStore *twin);

    // Changes with every sample, new series or clear.
    quint64 revision() const { return m_revision; }
    // The earliest and the latest sample over all series.
    std::optional<qint64> firstTimeMs() const;
    std::optional<qint64> lastTimeMs() const;
    qint64 sampleCount() const;
    qint64 memoryBytes() const;

private:
    void findTwin(Series &series) const;

    std::vector<std::unique_ptr<Series>> m_series;
    QHash<QString, int> m_byId;
    const SeriesStore *m_twin = nullptr;
    quint64 m_revision = 0;
};
