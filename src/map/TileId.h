#pragma once

#include <QHashFunctions>
#include <QMetaType>

// A slippy-map tile: zoom, column from the west, row from the north.
struct TileId
{
    int z = 0;
    int x = 0;
    int y = 0;

    // The row counted from the south, as TMS and MBTiles store it.
    int tmsRow() const { return (1 << z) - 1 - y; }
    bool valid() const { return z >= 0 && z <= 30 && x >= 0 && y >= 0 && x < (1 << z) && y < (1 << z); }
    friend bool operator==(const TileId &, const TileId &) = default;
};

inline size_t qHash(const TileId &id, size_t seed = 0)
{
    return qHashMulti(seed, id.z, id.x, id.y);
}

Q_DECLARE_METATYPE(TileId)
