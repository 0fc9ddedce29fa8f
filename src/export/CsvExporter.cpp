#include "CsvExporter.h"

#include "FixedDecimal.h"
#include "IsoTime.h"
#include "flight/FlightState.h"
#include "records/RecordSlots.h"
#include "records/TTelemetryRecord.h"

#include <QIODevice>

#include <array>

namespace {

using Measure = FlightState::Measure;

constexpr qsizetype FlushBytes = 256 * 1024;
constexpr auto TableValues = RecordSlots::tableRows();

struct FlightColumn
{
    const char *caption; // UTF-8
    Measure measure;
    int decimals;
};

// clang-format off
constexpr std::array<FlightColumn, int(Measure::Count)> FlightColumns{{
    {"напряжение батареи, В",      Measure::BatteryVoltage,    2},
    {"ток, А",                     Measure::Current,           1},
    {"высота баро, м",             Measure::BaroAltitude,      2},
    {"высота над стартом, м",      Measure::RelativeAltitude,  2},
    {"вертикальная скорость, м/с", Measure::VerticalSpeed,     2},
    {"высота GPS, м",              Measure::GpsAltitude,       2},
    {"высота над домом, м",        Measure::AltitudeAboveHome, 2},
    {"скорость над землёй, км/ч",  Measure::GroundSpeed,       2},
    {"курс, °",                    Measure::Course,            2},
    {"расстояние до дома, м",      Measure::DistanceToHome,    1},
    {"пеленг от дома, °",          Measure::BearingFromHome,   1},
    {"температура 1, °C",          Measure::Temperature1,      0},
    {"температура 2, °C",          Measure::Temperature2,      0},
    {"обороты, об/мин",            Measure::Rpm,               0},
    {"топливо, %",                 Measure::Fuel,              0},
    {"ускорение X, g",             Measure::AccelX,            3},
    {"ускорение Y, g",             Measure::AccelY,            3},
    {"ускорение Z, g",             Measure::AccelZ,            3},
    {"A1",                         Measure::A1,                0},
    {"A2",                         Measure::A2,                0},
    {"RSSI приёмника модели",      Measure::UplinkRssi,        0},
    {"RSSI модуля передатчика",    Measure::DownlinkRssi,      0},
}};
// clang-format on

constexpr const char *TrailingCaptions[] = {"широта, °",           "долгота, °", "GPS фикс",
                                            "израсходовано, мА·ч", "элементов",  "мин. элемент, В",
                                            "сумма элементов, В"};

bool needsQuotes(QByteArrayView text)
{
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

void appendField(QByteArray &out, QByteArrayView text)
{
    if (!needsQuotes(text)) {
        out.append(text);
        return;
    }
    out.append('"');
    for (const char c : text) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

void appendSlot(QByteArray &out, const TTelemetryRecord &record, int slot)
{
    if (record.isAscii(slot)) {
        const QAnyStringView text = record.slotView(slot);
        out.append(static_cast<const char *>(text.data()), text.size());
    } else {
        out.append(record.slot(slot).toUtf8());
    }
}

void appendQuantity(QByteArray &out, const Quantity &q, int decimals)
{
    out.append(',');
    if (q.hasValue())
        FixedDecimal::append(out, q.value(), decimals);
}

} // namespace

CsvExporter::CsvExporter(QIODevice &device, const FlightState &flight, qint64 startUtcMs)
    : m_device(device), m_flight(flight), m_startUtcMs(startUtcMs)
{
    m_buffer.reserve(FlushBytes + 4096);
}

QByteArray CsvExporter::header()
{
    QByteArray line = "время,мс,Номер пакета";
    for (const RecordSlots::Value &value : TableValues) {
        line.append(',');
        appendField(line, value.caption);
    }
    for (const FlightColumn &column : FlightColumns) {
        line.append(',');
        appendField(line, column.caption);
    }
    for (const char *caption : TrailingCaptions) {
        line.append(',');
        appendField(line, caption);
    }
    return line;
}

void CsvExporter::writeHeader()
{
    m_buffer.append(header());
    m_buffer.append('\n');
}

void CsvExporter::recordPresented(const PresentedRecord &presented)
{
    IsoTime::append(m_buffer, m_startUtcMs + presented.receivedMs);
    m_buffer.append(',');
    m_buffer.append(QByteArray::number(presented.msCounter));
    m_buffer.append(',');
    m_buffer.append(QByteArray::number(presented.index));
    appendRecordValues(presented.record);
    appendFlightValues();
    m_buffer.append('\n');
    flushIfFull();
}

void CsvExporter::appendRecordValues(const TTelemetryRecord &record)
{
    QByteArray field;
    for (const RecordSlots::Value &value : TableValues) {
        m_buffer.append(',');
        field.truncate(0);
        appendSlot(field, record, value.slot);
        if (value.isTwoPart())
            appendSlot(field, record, value.fraction);
        appendField(m_buffer, field);
    }
}

void CsvExporter::appendFlightValues()
{
    for (const FlightColumn &column : FlightColumns)
        appendQuantity(m_buffer, m_flight.quantity(column.measure), column.decimals);
    appendQuantity(m_buffer, m_flight.latitude(), 7);
    appendQuantity(m_buffer, m_flight.longitude(), 7);
    m_buffer.append(m_flight.gpsHasFix() ? ",1" : ",0");
    m_buffer.append(',');
    FixedDecimal::append(m_buffer, m_flight.consumedMah(), 1);
    const CellVoltages &cells = m_flight.cells();
    m_buffer.append(',');
    if (cells.count() > 0)
        m_buffer.append(QByteArray::number(cells.count()));
    appendQuantity(m_buffer, cells.lowest(), 3);
    appendQuantity(m_buffer, cells.sum(), 3);
}

void CsvExporter::flushIfFull()
{
    if (m_buffer.size() >= FlushBytes)
        flush();
}

bool CsvExporter::flush()
{
    if (!m_failed && !m_buffer.isEmpty())
        m_failed = m_device.write(m_buffer) != m_buffer.size();
    m_buffer.truncate(0);
    return !m_failed;
}
