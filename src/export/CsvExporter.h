#pragma once

#include "CsvDialect.h"
#include "core/RecordObserver.h"
#include "flight/QuantityCatalog.h"

#include <QByteArray>
#include <QString>

#include <array>

class FlightState;
class QIODevice;
class TTelemetryRecord;

// Writes a UTF-8 table: a header line, then one row per presented record with
// its time (ISO 8601, UTC), the table's values as its text and the flight
// state's quantities in their units, as numbers, as they stand at that moment.
// Every column has a name of its own. What only a flight controller sends
// (mode, satellites, uptime …) comes in columns of its own after all the
// others, only when asked for, so a FrSky sensors' table keeps its columns.
class CsvExporter : public RecordObserver
{
public:
    CsvExporter(QIODevice &device, const FlightState &flight, qint64 startUtcMs, bool senderColumns = false,
                CsvDialect dialect = {});

    // The header line, without its line end and byte order mark.
    static QByteArray header(bool senderColumns = false, CsvDialect dialect = {});

    void writeHeader();
    void recordPresented(const PresentedRecord &presented) override;
    // Writes what is kept; false when the device refused.
    bool flush();

private:
    class Row;
    // A number's text, written again only when the number changes: most
    // quantities change a few times a second, rows come dozens of times.
    struct Number
    {
        double value = 0;
        bool known = false;
        quint8 size = 0;
        char text[40];
    };
    static constexpr int NumberCount = 40;

    void appendRecordValues(Row &row, const TTelemetryRecord &record);
    void appendFlightValues(Row &row);
    const Quantity &column(std::size_t i) const;

    QIODevice &m_device;
    const FlightState &m_flight;
    const qint64 m_startUtcMs;
    const CsvDialect m_dialect;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    std::array<Number, NumberCount> m_numbers{};
    // The flight state's quantities in column order: they keep their place as it takes frames.
    std::array<const Quantity *, QuantityCatalog::CsvCount> m_columns{};
    const std::size_t m_columnCount;
    bool m_failed = false;
};
