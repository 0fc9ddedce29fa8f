#pragma once

// Why a link gives no values, as far as its bytes tell.
enum class LinkFault {
    None,
    NoData,        // nothing arrives on the open port, or the port hung up
    LinkLost,      // bytes came, then stopped: the radio link, not the port
    OtherProtocol, // an X-series receiver's S.Port, read at 9600
    Inverted,      // the D-series line, inverted
    WrongBaud,     // bytes with no 0x7E frames in them
    NoHub,         // link status frames, no sensor frame
    DamagedFrames, // frames, but many of them broken
};
