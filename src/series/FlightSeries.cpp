#include "FlightSeries.h"

#include "flight/QuantityCatalog.h"

namespace {

using Measure = FlightState::Measure;

SeriesInfo info(const char *id, const char *label, const char *unit)
{
    // The ids are plain ASCII, but the labels and several units are not, so those two are decoded
    // as UTF-8.
    return {QString::fromLatin1(id), QString::fromUtf8(label), QString::fromUtf8(unit)};
}

} // namespace

FlightSeries::FlightSeries(const FlightState &flight, SeriesStore &store) : m_flight(flight), m_store(store)
{
    for (const QuantityCatalog::Entry &e : QuantityCatalog::plotted())
        m_sources.push_back({e.id, store.addSeries(info(e.key, e.plotLabel, e.unit)), -1});
    m_consumed = store.addSeries(info("flight.consumed", "Израсходовано", "мА·ч"));
}

// The controller's quantities that have a curve's name, in the catalog's order.
void FlightSeries::addControllerCurves()
{
    m_controllerCurves = true;
    for (const QuantityCatalog::Entry &e : QuantityCatalog::Entries) {
        if (int(e.id) >= int(SenderConventions::First) && e.plotLabel) {
            m_sources.push_back({e.id, m_store.addSeries(info(e.key, e.plotLabel, e.unit)), -1,
                                 e.id == Measure::FlightMode});
        }
    }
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
    // Only the times are forgotten. The series numbers are used again, so they must still be valid
    // in the cleared store.
    for (Source &s : m_sources)
        s.lastMs = -1;
    m_consumedMs = -1;
}

void FlightSeries::collect()
{
    if (!m_controllerCurves && m_flight.sender().sender() != Sender::FrSkySensors)
        addControllerCurves();
    // Looked up each time: the cells come from elsewhere once a controller is recognised.
    for (Source &s : m_sources) {
        const Quantity &q = m_flight.quantity(s.id);
        if (!q.hasValue() || q.timeMs() == s.lastMs)
            continue;
        s.lastMs = q.timeMs();
        const float value = float(q.value());
        if (s.steps) {
            const Series &series = m_store.series(s.series);
            // The old state holds up to the change, unless a gap comes between.
            if (!series.isEmpty() && series.valueAt(series.size() - 1) != value &&
                q.timeMs() - series.timeAt(series.size() - 1) < GapThreshold::MinimumMs)
                m_store.append(s.series, q.timeMs(), series.valueAt(series.size() - 1));
        }
        m_store.append(s.series, q.timeMs(), value);
    }
    // The charge grows with each current sample.
    const Quantity &current = m_flight.quantity(Measure::Current);
    if (current.hasValue() && current.timeMs() != m_consumedMs) {
        m_consumedMs = current.timeMs();
        m_store.append(m_consumed, current.timeMs(), float(m_flight.consumedMah()));
    }
}
