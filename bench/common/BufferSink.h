#pragma once

#include "StreamSink.h"

#include <QByteArray>

// Keeps what the simulator writes, for a bench to decode untimed later.
struct BufferSink : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};
