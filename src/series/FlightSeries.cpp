/*
 * Copies the flight state's quantities into the store as curves. The constructor registers a
 * series for each quantity and pairs it with a pointer into the flight state. After that, hub and
 * link frames run the same sweep, collect(), which appends the quantities whose time differs from
 * the one last stored. The flight state must therefore take a frame before this object does, or
 * the sweep sees the values from before it.
 */
#include "FlightSeries.h"

#include "SeriesIds.h"

namespace {

using Measure = FlightState::Measure;

struct Named
{
    Measure measure;
    const char *id;
    const char *label;
    const char *unit;
};

// The link's four values come from SeriesSubscriber, frame by frame.
constexpr Named Quantities[] = {
    {Measure::BatteryVoltage, "flight.batteryVoltage", "Батарея", "В"},
    {Measure::Current, "flight.current", "Ток", "А"},
    {Measure::RelativeAltitude, "flight.altitude", "Высота", "м"},
    {Measure::BaroAltitude, "flight.baroAltitude", "Высота по барометру", "м"},
    {Measure::VerticalSpeed, "flight.verticalSpeed", "Вертикальная скорость", "м/с"},
    {Measure::GpsAltitude, "flight.gpsAltitude", "Высота GPS", "м"},
    {Measure::AltitudeAboveHome, "flight.altitudeAboveHome", "Высота над домом", "м"},
    {Measure::GroundSpeed, "flight.groundSpeed", "Скорость", "км/ч"},
    {Measure::Course, "flight.course", "Курс", "°"},
    {Measure::DistanceToHome, "flight.distanceToHome", "Расстояние до дома", "м"},
    {Measure::BearingFromHome, "flight.bearingFromHome", "Направление от дома", "°"},
    {Measure::Temperature1, "flight.temperature1", "Температура 1", "°C"},
    {Measure::Temperature2, "flight.temperature2", "Температура 2", "°C"},
    {Measure::Rpm, "flight.rpm", "Обороты", "об/мин"},
    {Measure::Fuel, "flight.fuel", "Топливо", "%"},
    {Measure::AccelX, "flight.accelX", "Ускорение X", "g"},
    {Measure::AccelY, "flight.accelY", "Ускорение Y", "g"},
    {Measure::AccelZ, "flight.accelZ", "Ускорение Z", "g"},
};

SeriesInfo info(const char *id, const char *label, const char *unit)
{
    // The ids are plain ASCII, but the labels and several units are not, so those two are decoded
    // as UTF-8.
    return {QString::fromLatin1(id), QString::fromUtf8(label), QString::fromUtf8(unit)};
}

} // namespace

FlightSeries::FlightSeries(const FlightState &flight, SeriesStore &store) : m_flight(flight), m_store(store)
{
    // The pointers stay in use for as long as frames come, so the flight state must outlive this
    // object. The -1 marks a quantity not stored yet.
    for (const Named &n : Quantities)
        m_sources.push_back({&flight.quantity(n.measure), store.addSeries(info(n.id, n.label, n.unit)), -1});
    m_sources.push_back(
        {&flight.cells().lowest(),
         store.addSeries({SeriesIds::LowestCell, QStringLiteral("Мин. банка"), QStringLiteral("В")}), -1});
    m_sources.push_back(
        {&flight.cells().sum(), store.addSeries(info("flight.cellSum", "Сумма банок", "В")), -1});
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
    // Only the times are forgotten. The series numbers are used again, so they must still be valid
    // in the cleared store.
    for (Source &s : m_sources)
        s.lastMs = -1;
    m_consumedMs = -1;
}

void FlightSeries::collect()
{
    for (Source &s : m_sources) {
        const Quantity &q = *s.quantity;
        // The time, not the value, tells a new sample: 12.1 at 5000 ms and again at 5200 ms gives
        // two samples, while a frame that leaves the quantity at 5000 ms adds nothing.
        if (!q.hasValue() || q.timeMs() == s.lastMs)
            continue;
        s.lastMs = q.timeMs();
        m_store.append(s.series, q.timeMs(), float(q.value()));
    }
    // The charge grows with each current sample.
    const Quantity &current = m_flight.quantity(Measure::Current);
    // Needs a time of its own, because the loop above has already moved the current's lastMs on to
    // this sample.
    if (current.hasValue() && current.timeMs() != m_consumedMs) {
        m_consumedMs = current.timeMs();
        m_store.append(m_consumed, current.timeMs(), float(m_flight.consumedMah()));
    }
}
