#pragma once

#include "BatteryPack.h"
#include "TimeLeft.h"

#include <QtGlobal>

#include <array>
#include <optional>

// How long the pack lasts to the pilot's reserve. With a current sensor and
// a capacity: the charge still usable over the charge drawn a second in the
// last minute. Without: the lowest cell under load, its sag learned at
// take-off and shrunk whenever the load drops (a pack under load never gains
// voltage), read on the discharge curve, and the trend of that charge over
// the last two minutes. Fixed storage: it runs beside every frame.
class TimeLeftEstimator
{
public:
    // One sample a second into each history.
    static constexpr qint64 StepMs = 1000;
    static constexpr qint64 ChargeWindowMs = 60'000;
    static constexpr qint64 ShortChargeWindowMs = 15'000;
    static constexpr qint64 VoltageWindowMs = 120'000;
    // The least history either way gives an estimate from.
    static constexpr qint64 MinChargeSpanMs = 10'000;
    static constexpr qint64 MinVoltageSpanMs = 30'000;
    // The loaded readings after take-off that give the sag.
    static constexpr qint64 SagLearningMs = 20'000;

    void setChemistry(BatteryPack::Chemistry chemistry) { m_chemistry = chemistry; }
    // 0 mAh: not known. The reserve is the share of the charge kept for landing.
    void setCapacity(double capacityMah, double reservePercent)
    {
        m_capacityMah = capacityMah;
        m_reservePercent = reservePercent;
    }
    // Forgets the histories; the pack stays.
    void reset();

    // The charge drawn so far, after each current frame.
    void takeCharge(double drawnMah, qint64 timeMs);
    // A trusted lowest cell; `loaded` once the model has started to move.
    void takeCell(double volts, qint64 timeMs, bool loaded);

    // From the charge when a capacity is set and current came, else from
    // the cells; nothing before enough history. Stale and doubtful are the
    // caller's to mark.
    std::optional<TimeLeft> estimate() const;
    std::optional<TimeLeft> fromCharge() const;
    std::optional<TimeLeft> fromVoltage() const;

private:
    struct Sample
    {
        qint64 timeMs = 0;
        double value = 0;
    };
    // The last samples, oldest first by age; one a second at most.
    template <std::size_t N> class History
    {
    public:
        void add(qint64 timeMs, double value);
        void clear() { m_size = 0; }
        int size() const { return m_size; }
        // 0 the newest.
        const Sample &back(int age) const;
        // The oldest sample no older than `windowMs` before the newest.
        const Sample &since(qint64 windowMs) const;

    private:
        std::array<Sample, N> m_samples{};
        int m_head = 0;
        int m_size = 0;
    };

    double usableMah() const;
    double chargeLeftAt(double restingVolts) const;

    BatteryPack::Chemistry m_chemistry = BatteryPack::Chemistry::LiPo;
    double m_capacityMah = 0;
    double m_reservePercent = 20;
    History<64> m_charge;
    History<128> m_voltageCharge;
    double m_drawnMah = 0;
    // Before take-off, the last cell at rest; after, the loaded ones being learned from.
    std::optional<double> m_restVolts;
    double m_loadedSum = 0;
    int m_loadedCount = 0;
    qint64 m_loadedSinceMs = -1;
    std::optional<double> m_sag;
    double m_lowestCorrected = 0;
};
