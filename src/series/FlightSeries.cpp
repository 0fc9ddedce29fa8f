#include "FlightSeries.h"

#include "flight/QuantityCatalog.h"

namespace {

using Measure = FlightState::Measure;

SeriesInfo info(const char *id, const char *label, const char *unit)
{
    return {QString::fromLatin1(id), QString::fromUtf8(label), QString::fromUtf8(unit)};
}

} // namespace

FlightSeries::FlightSeries(const FlightState &flight, SeriesStore &store) : m_flight(flight), m_store(store)
{
    for (const QuantityCatalog::Entry &e : QuantityCatalog::plotted())
        m_sources.push_back({&flight.quantity(e.id), store.addSeries(info(e.key, e.plotLabel, e.unit)), -1});
    m_consumed = store.addSeries(info("flight.consumed", "Израсходовано", "мА·ч"));
}

void FlightSeries::hubFrame(const HubFrameSample &)
{
    collect();
}

void FlightSeries::linkFrame(const LinkFrameSample &)
{
    collect();
}

void FlightSeries::reset()
{
    for (Source &s : m_sources)
        s.lastMs = -1;
    m_consumedMs = -1;
}

void FlightSeries::collect()
{
    for (Source &s : m_sources) {
        const Quantity &q = *s.quantity;
        if (!q.hasValue() || q.timeMs() == s.lastMs)
            continue;
        s.lastMs = q.timeMs();
        m_store.append(s.series, q.timeMs(), float(q.value()));
    }
    // The charge grows with each current sample.
    const Quantity &current = m_flight.quantity(Measure::Current);
    if (current.hasValue() && current.timeMs() != m_consumedMs) {
        m_consumedMs = current.timeMs();
        m_store.append(m_consumed, current.timeMs(), float(m_flight.consumedMah()));
    }
}
