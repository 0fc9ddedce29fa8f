#pragma once

#include "core/RecordObserver.h"

#include <QByteArray>
#include <QString>

class FlightState;
class QIODevice;

// Writes a comma-separated UTF-8 table: a header line, then one row per
// presented record with its time (ISO 8601, UTC), the table's values and
// the flight state's quantities in their units as they stand at that moment.
class CsvExporter : public RecordObserver
{
public:
    CsvExporter(QIODevice &device, const FlightState &flight, qint64 startUtcMs);

    // The header line, without its line end.
    static QByteArray header();

    void writeHeader();
    void recordPresented(const PresentedRecord &presented) override;
    // Writes what is kept; false when the device refused.
    bool flush();

private:
    void appendRecordValues(const TTelemetryRecord &record);
    void appendFlightValues();
    void flushIfFull();

    QIODevice &m_device;
    const FlightState &m_flight;
    const qint64 m_startUtcMs;
    QByteArray m_buffer;
    bool m_failed = false;
};
