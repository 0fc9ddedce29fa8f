#pragma once

#include <QtGlobal>

// Gathers the four parts of one GPS update — latitude, longitude and their
// hemisphere letters, which every sender sends together once a second, in
// either order — into a position. A part repeated before the update is
// whole, or a part more than WindowMs after the update's first, starts a new
// update and drops the unfinished one: a latitude never pairs with another
// update's longitude.
class GpsFixAssembler
{
public:
    static constexpr qint64 WindowMs = 500;

    enum class Part {
        Latitude,  // degrees, unsigned
        Longitude, // degrees, unsigned
        NorthSouth,
        EastWest,
    };

    enum class Result {
        Pending,  // the update is not whole yet
        Fix,      // a position: latitude() and longitude()
        NoFix,    // latitude and longitude both zero: the GPS has no fix
        Rejected, // a part was bad: out of range, or not a hemisphere letter
    };

    // `valid` false marks a part that arrived but cannot be used.
    Result add(Part part, double value, bool valid, qint64 timeMs);
    void reset() { *this = GpsFixAssembler(); }

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

private:
    Result finish();

    double m_values[4] = {};
    unsigned m_parts = 0;
    bool m_bad = false;
    qint64 m_firstMs = 0;
    double m_latitude = 0;
    double m_longitude = 0;
};
