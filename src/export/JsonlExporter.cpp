/*
 * Turns each frame into a line of JSON in a buffer that goes to the device in blocks of about 256
 * KiB. A line is built by appendStart(), then appendNumber() for each value, then endLine(). The
 * owner has to call flush() at the end, or the last lines stay in the buffer.
 */
#include "JsonlExporter.h"

#include "IsoTime.h"
#include "capture/CaptureFormat.h"

#include <QIODevice>

namespace {

constexpr qsizetype FlushBytes = 256 * 1024;

} // namespace

JsonlExporter::JsonlExporter(QIODevice &device, qint64 startUtcMs)
    : m_device(device), m_startUtcMs(startUtcMs)
{
    // The extra 1024 bytes leave room for the line that crosses the limit, as the size is checked
    // after it.
    m_buffer.reserve(FlushBytes + 1024);
}

void JsonlExporter::hubFrame(const HubFrameSample &sample)
{
    appendStart(sample.timeMs, "hub");
    appendNumber("id", sample.dataId);
    appendNumber("value", sample.value);
    endLine();
}

void JsonlExporter::linkFrame(const LinkFrameSample &sample)
{
    appendStart(sample.timeMs, "link");
    appendNumber("a1", sample.a1);
    appendNumber("a2", sample.a2);
    appendNumber("uplink_rssi", sample.uplinkRssi);
    appendNumber("downlink_rssi", sample.downlinkRssi);
    endLine();
}

void JsonlExporter::appendStart(qint64 timeMs, const char *type)
{
    m_buffer.append("{\"time\":\"");
    IsoTime::append(m_buffer, CaptureFormat::utcAt(m_startUtcMs, timeMs));
    m_buffer.append("\",\"ms\":");
    m_buffer.append(QByteArray::number(timeMs));
    m_buffer.append(",\"type\":\"");
    m_buffer.append(type);
    m_buffer.append('"');
}

void JsonlExporter::appendNumber(const char *key, qint64 value)
{
    m_buffer.append(",\"");
    m_buffer.append(key);
    m_buffer.append("\":");
    m_buffer.append(QByteArray::number(value));
}

void JsonlExporter::endLine()
{
    m_buffer.append("}\n");
    if (m_buffer.size() >= FlushBytes)
        flush();
}

bool JsonlExporter::flush()
{
    if (!m_failed && !m_buffer.isEmpty())
        m_failed = m_device.write(m_buffer) != m_buffer.size();
    // Emptied even after a refusal, which is final, so memory stays bounded.
    m_buffer.truncate(0);
    return !m_failed;
}
