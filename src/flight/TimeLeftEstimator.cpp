#include "TimeLeftEstimator.h"

#include "DischargeCurve.h"
#include "base/SaturatingMs.h"

#include <algorithm>
#include <cmath>

namespace {

// What a capacity printed on a pack is worth once it has flown a while.
constexpr double CapacityDoubt = 0.05;
// The discharge curve's own error, as a share of the charge, and of its
// steepness: a pack's own curve is not the table's.
constexpr double CurveDoubt = 0.05;
constexpr double CurveSlopeDoubt = 0.4;
// A corrected cell may rise this much on noise alone before it counts as less load.
constexpr double RiseNoiseVolts = 0.01;
// Slower than this the pack is not being drawn down: no time to tell.
constexpr double LeastDrawPerSecond = 1e-6;

} // namespace

template <std::size_t N> void TimeLeftEstimator::History<N>::add(qint64 timeMs, double value)
{
    if (m_size > 0 && SaturatingMs::between(back(0).timeMs, timeMs) < StepMs)
        return;
    m_head = (m_head + 1) % int(N);
    m_samples[std::size_t(m_head)] = {timeMs, value};
    m_size = std::min(m_size + 1, int(N));
}

template <std::size_t N> const TimeLeftEstimator::Sample &TimeLeftEstimator::History<N>::back(int age) const
{
    return m_samples[std::size_t((m_head - age + int(N)) % int(N))];
}

template <std::size_t N>
const TimeLeftEstimator::Sample &TimeLeftEstimator::History<N>::since(qint64 windowMs) const
{
    const qint64 from = SaturatingMs::sum(back(0).timeMs, -windowMs);
    int age = 0;
    while (age + 1 < m_size && back(age + 1).timeMs >= from)
        ++age;
    return back(age);
}

void TimeLeftEstimator::reset()
{
    TimeLeftEstimator fresh;
    fresh.m_chemistry = m_chemistry;
    fresh.m_capacityMah = m_capacityMah;
    fresh.m_reservePercent = m_reservePercent;
    *this = fresh;
}

void TimeLeftEstimator::takeCharge(double drawnMah, qint64 timeMs)
{
    m_drawnMah = drawnMah;
    m_charge.add(timeMs, drawnMah);
}

void TimeLeftEstimator::takeCell(double volts, qint64 timeMs, bool loaded)
{
    // The highest at rest: the last ones may already be the take-off's.
    if (!loaded) {
        m_restVolts = std::max(volts, m_restVolts.value_or(0.0));
        return;
    }
    if (!m_sag) {
        // Without a reading at rest the sag stays unknown and counts as none.
        if (m_loadedSinceMs < 0)
            m_loadedSinceMs = timeMs;
        m_loadedSum += volts;
        ++m_loadedCount;
        if (m_restVolts && SaturatingMs::between(m_loadedSinceMs, timeMs) < SagLearningMs)
            return;
        m_sag = m_restVolts ? std::max(0.0, *m_restVolts - m_loadedSum / m_loadedCount) : 0.0;
        m_lowestCorrected = volts + *m_sag;
    }
    double corrected = volts + *m_sag;
    if (corrected > m_lowestCorrected + RiseNoiseVolts) {
        m_sag = std::max(0.0, *m_sag - (corrected - m_lowestCorrected - RiseNoiseVolts));
        corrected = volts + *m_sag;
    }
    m_lowestCorrected = std::min(m_lowestCorrected, corrected);
    m_voltageCharge.add(timeMs, chargeLeftAt(corrected));
}

double TimeLeftEstimator::chargeLeftAt(double restingVolts) const
{
    return DischargeCurve::chargeLeft(restingVolts, m_chemistry);
}

double TimeLeftEstimator::usableMah() const
{
    return m_capacityMah * (1 - m_reservePercent / 100);
}

std::optional<TimeLeft> TimeLeftEstimator::estimate() const
{
    if (m_capacityMah > 0 && m_charge.size() > 0)
        return fromCharge();
    return fromVoltage();
}

std::optional<TimeLeft> TimeLeftEstimator::fromCharge() const
{
    if (m_capacityMah <= 0 || m_charge.size() < 2)
        return std::nullopt;
    const Sample &now = m_charge.back(0);
    const Sample &first = m_charge.since(ChargeWindowMs);
    if (SaturatingMs::between(first.timeMs, now.timeMs) < MinChargeSpanMs)
        return std::nullopt;
    const auto rate = [&now](const Sample &from) {
        return (now.value - from.value) / (double(SaturatingMs::between(from.timeMs, now.timeMs)) / 1000);
    };
    // The recent draw decides; the longer one tells how much the draw changes.
    const double longer = rate(first);
    const double perSecond = rate(m_charge.since(ShortChargeWindowMs));
    TimeLeft t;
    t.basis = TimeLeft::Basis::Charge;
    t.percentLeft = std::clamp(100 * (1 - m_drawnMah / m_capacityMah), 0.0, 100.0);
    const double left = usableMah() - m_drawnMah;
    if (left <= 0)
        return t;
    if (perSecond <= LeastDrawPerSecond)
        return std::nullopt;
    t.seconds = left / perSecond;
    // The rate may change (the short window tells how much) and the capacity may be less than printed.
    const double rateSpread = std::max(std::abs(longer - perSecond), 0.03 * perSecond) / perSecond;
    const double capacitySpread = CapacityDoubt * m_capacityMah / perSecond;
    t.spreadSeconds = std::hypot(t.seconds * rateSpread, capacitySpread);
    return t;
}

// A least-squares line through the charge read off the curve.
std::optional<TimeLeft> TimeLeftEstimator::fromVoltage() const
{
    if (m_voltageCharge.size() < 3)
        return std::nullopt;
    const Sample &now = m_voltageCharge.back(0);
    int count = 1;
    while (count < m_voltageCharge.size() &&
           SaturatingMs::between(m_voltageCharge.back(count).timeMs, now.timeMs) <= VoltageWindowMs)
        ++count;
    if (SaturatingMs::between(m_voltageCharge.back(count - 1).timeMs, now.timeMs) < MinVoltageSpanMs || count < 3)
        return std::nullopt;
    double meanT = 0;
    double meanC = 0;
    for (int i = 0; i < count; ++i) {
        const Sample &s = m_voltageCharge.back(i);
        meanT += double(SaturatingMs::between(now.timeMs, s.timeMs)) / 1000;
        meanC += s.value;
    }
    meanT /= count;
    meanC /= count;
    double stt = 0;
    double stc = 0;
    for (int i = 0; i < count; ++i) {
        const Sample &s = m_voltageCharge.back(i);
        const double dt = double(SaturatingMs::between(now.timeMs, s.timeMs)) / 1000 - meanT;
        stt += dt * dt;
        stc += dt * (s.value - meanC);
    }
    const double slope = stc / stt;
    const double chargeNow = meanC - slope * meanT;
    double residuals = 0;
    for (int i = 0; i < count; ++i) {
        const Sample &s = m_voltageCharge.back(i);
        const double fit = chargeNow + slope * double(SaturatingMs::between(now.timeMs, s.timeMs)) / 1000;
        residuals += (s.value - fit) * (s.value - fit);
    }
    TimeLeft t;
    t.basis = TimeLeft::Basis::Voltage;
    t.percentLeft = std::clamp(100 * chargeNow, 0.0, 100.0);
    const double left = chargeNow - m_reservePercent / 100;
    if (left <= 0)
        return t;
    if (-slope <= LeastDrawPerSecond)
        return std::nullopt;
    const double draw = -slope;
    t.seconds = left / draw;
    const double slopeError = count > 2 ? std::sqrt(residuals / (count - 2) / stt) : 0;
    const double relative = std::hypot(slopeError / draw, CurveSlopeDoubt);
    t.spreadSeconds = std::hypot(t.seconds * relative, CurveDoubt / draw);
    return t;
}
