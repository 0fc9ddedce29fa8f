/*
 * Packs the set into one 64-bit word, so membership and overlap are each a single AND.
 */
#pragma once

#include "QuantityId.h"

#include <QtGlobal>

#include <initializer_list>

// A set of quantities as bits: asked once a frame, so it must cost nothing.
class QuantitySet
{
public:
    constexpr QuantitySet() = default;
    constexpr QuantitySet(std::initializer_list<QuantityId> ids)
    {
        for (QuantityId id : ids)
            insert(id);
    }

    constexpr void insert(QuantityId id) { m_bits |= bit(id); }
    constexpr bool contains(QuantityId id) const { return m_bits & bit(id); }
    // An empty set intersects nothing, not even itself.
    constexpr bool intersects(QuantitySet other) const { return m_bits & other.m_bits; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const QuantitySet &) const = default;

private:
    // The enumerator's value is its bit position, so the highest may be 63: shifting by 64 is
    // undefined.
    static_assert(int(QuantityId::Count) <= 64);
    static constexpr quint64 bit(QuantityId id) { return quint64(1) << int(id); }

    quint64 m_bits = 0;
};
