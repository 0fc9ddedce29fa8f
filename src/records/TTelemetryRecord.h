#pragma once

#include <QString>

#include <array>

// One snapshot of all values: slot n holds the decimal text of hub data ID n,
// slots 41 to 44 the link values. An empty slot means no value.
class TTelemetryRecord
{
public:
    static constexpr int SlotCount = 71;
    static constexpr int MaxSlotLength = 100;

    const QString &slot(int n) const { return m_slots.at(n); }
    bool isEmpty(int n) const { return m_slots.at(n).isEmpty(); }
    // Texts are cut to MaxSlotLength characters.
    void setSlot(int n, const QString &text);

    // Two-part values: the whole part's text followed directly by the fraction's.
    QString GpsAltitudeText() const { return joined(1, 9); }
    QString GpsSpeedText() const { return joined(17, 25); }
    QString LongitudeText() const { return joined(18, 26); }
    QString LatitudeText() const { return joined(19, 27); }
    QString CourseText() const { return joined(20, 28); }

    bool operator==(const TTelemetryRecord &other) const = default;

private:
    QString joined(int whole, int fraction) const { return m_slots.at(whole) + m_slots.at(fraction); }

    std::array<QString, SlotCount> m_slots;
};
