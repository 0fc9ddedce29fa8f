#pragma once

// Which link frame types the packet dump shows (the FE, FD and "others" boxes).
struct PacketFilters
{
    bool linkStatus = false;
    bool userData = false;
    bool others = false;

    bool any() const { return linkStatus || userData || others; }
};
