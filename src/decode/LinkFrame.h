#pragma once

#include "RangeCheckError.h"

#include <array>

// One link frame under assembly: 0x7E, type, eight payload bytes, 0x7E, spare.
class LinkFrame
{
public:
    static constexpr int SlotCount = 12;
    static constexpr int TypeLinkStatus = 0xFE;
    static constexpr int TypeUserData = 0xFD;

    // Checked access, for callers whose slot numbers come from outside.
    int at(int slot) const
    {
        check(slot);
        return m_slots[slot];
    }
    void set(int slot, int value)
    {
        check(slot);
        m_slots[slot] = value;
    }
    // Unchecked: for the decoder's own slot numbers, in range by construction,
    // read for every byte.
    int operator[](int slot) const { return m_slots[slot]; }
    int type() const { return m_slots[1]; }
    void clear() { m_slots.fill(0); }

private:
    friend class LinkFrameAssembler;
    friend class FrameLoop;

    static void check(int slot)
    {
        if (slot < 0 || slot >= SlotCount)
            throw RangeCheckError();
    }

    std::array<int, SlotCount> m_slots{};
};
