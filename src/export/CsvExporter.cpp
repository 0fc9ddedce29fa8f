#include "CsvExporter.h"

#include "FixedDecimal.h"
#include "IsoTime.h"
#include "capture/CaptureFormat.h"
#include "flight/FlightState.h"
#include "flight/QuantityCatalog.h"
#include "records/RecordSlots.h"
#include "records/TTelemetryRecord.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Measure = FlightState::Measure;

constexpr qsizetype FlushBytes = 256 * 1024;
// Room for a row but its long texts: NumberCount numbers of at most
// FixedDecimal::MaxSize characters and their quotes, 23 short texts quoted, the time.
constexpr qsizetype RowRoom = 20 * 1024;
// Read by both the header and appendRecordValues, which keeps these captions above their values.
constexpr auto TableValues = RecordSlots::tableRows();

constexpr auto FlightColumns = QuantityCatalog::csvColumns();
// The fix, the charge and the cell count come between the position and the cells.
constexpr std::size_t OthersAt = std::size_t(
    std::find_if(FlightColumns.begin(), FlightColumns.end(),
                 [](const QuantityCatalog::Entry &e) { return e.id == Measure::LowestCell; }) -
    FlightColumns.begin());
// What only a flight controller sends closes the row, and only when asked for.
constexpr std::size_t SenderColumnsAt = std::size_t(
    std::find_if(FlightColumns.begin(), FlightColumns.end(),
                 [](const QuantityCatalog::Entry &e) { return e.id == Measure::FlightMode; }) -
    FlightColumns.begin());
constexpr const char *OtherCaptions[] = {"GPS фикс", "израсходовано, мА·ч", "элементов"};

// The table's values are its text, not the quantities' numbers: their columns say so.
constexpr const char *RawSuffix = " (текст таблицы)";

// "name, unit", or the name alone for a bare number.
QByteArray columnCaption(const QuantityCatalog::Entry &e)
{
    QByteArray caption(e.csvName);
    if (*e.unit)
        caption.append(", ").append(e.unit);
    return caption;
}

// A spreadsheet's import dialog splits at a comma, a semicolon and a tab
// alike unless told otherwise, so its dialects quote all three.
bool needsQuotes(QByteArrayView text, char separator, bool spreadsheet)
{
    for (const char c : text) {
        if (c == separator || c == '"' || c == '\n' || c == '\r' ||
            (spreadsheet && (c == ',' || c == ';' || c == '\t')))
            return true;
    }
    return false;
}

// "0", "12", "-7": the table's text that reads back as the same number. Any
// other ("038", "0-11", a whole and its fraction run together) is kept as text.
bool isPlainInteger(QByteArrayView text)
{
    const qsizetype start = text.startsWith('-') ? 1 : 0;
    if (text.size() == start || (text[start] == '0' && text.size() > start + 1))
        return false;
    return std::all_of(text.begin() + start, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// A row is written straight into the buffer's spare room: RowRoom is made
// once a row for everything but a long text, which makes room for itself.
class CsvExporter::Row
{
public:
    Row(QByteArray &buffer, qsizetype used, CsvDialect dialect)
        : m_buffer(buffer), m_used(used), m_separator(dialect.separator()), m_decimalPoint(dialect.decimalPoint()),
          m_spreadsheet(dialect.byteOrderMark())
    {
        reserve(RowRoom);
    }
    qsizetype used() const { return m_used; }

    void reserve(qsizetype bytes)
    {
        if (m_buffer.size() < m_used + bytes)
            m_buffer.resize(m_used + bytes);
        m_data = m_buffer.data();
    }
    void put(char c) { m_data[m_used++] = c; }
    void put(QByteArrayView text)
    {
        std::memcpy(m_data + m_used, text.data(), size_t(text.size()));
        m_used += text.size();
    }
    void separator() { put(m_separator); }
    void field(QByteArrayView text)
    {
        if (text.size() > ShortText)
            reserve(2 * text.size() + 2);
        if (needsQuotes(text, m_separator, m_spreadsheet))
            quoted(text);
        else
            put(text);
    }
    // A table value: bare only where it is a plain integer, so that a reader
    // told to keep quoted fields as text keeps all the others as they were.
    void rawField(QByteArrayView text, bool mayBeNumber)
    {
        if (text.isEmpty() || (mayBeNumber && isPlainInteger(text))) {
            put(text);
            return;
        }
        if (text.size() > ShortText)
            reserve(2 * text.size() + 2);
        quoted(text);
    }
    void quoted(QByteArrayView text)
    {
        put('"');
        for (const char c : text) {
            if (c == '"')
                put('"');
            put(c);
        }
        put('"');
    }
    void integer(qint64 value) { m_used += FixedDecimal::write(m_data + m_used, double(value), 0); }
    void decimal(double value, int decimals) { m_used += number(value, decimals); }
    // ",value", or "," without one; `number` keeps the text of the value before.
    void quantity(const Quantity &q, int decimals, Number &number)
    {
        put(m_separator);
        if (!q.hasValue())
            return;
        const double value = q.value();
        if (number.known && std::memcmp(&number.value, &value, sizeof value) == 0) {
            put(QByteArrayView(number.text, number.size));
            return;
        }
        const int size = this->number(value, decimals);
        // A text too long to keep is written afresh each time.
        number.known = size <= int(sizeof number.text);
        if (number.known) {
            number.value = value;
            number.size = quint8(size);
            std::memcpy(number.text, m_data + m_used, size_t(size));
        }
        m_used += size;
    }
    void time(qint64 utcMs)
    {
        IsoTime::write(utcMs, m_data + m_used);
        m_used += IsoTime::Size;
    }

private:
    // Texts up to this long fit the room made for the row.
    static constexpr qsizetype ShortText = 64;

    // Writes the number at the end without taking it in; returns its size.
    // A decimal comma is quoted, or the import dialog would split there.
    int number(double value, int decimals)
    {
        char *const at = m_data + m_used;
        if (m_decimalPoint == '.' || decimals == 0)
            return FixedDecimal::write(at, value, decimals);
        const int size = FixedDecimal::write(at + 1, value, decimals);
        char *const point = static_cast<char *>(std::memchr(at + 1, '.', size_t(size)));
        if (!point) {
            std::memmove(at, at + 1, size_t(size));
            return size;
        }
        *point = m_decimalPoint;
        at[0] = '"';
        at[size + 1] = '"';
        return size + 2;
    }

    QByteArray &m_buffer;
    char *m_data = nullptr;
    qsizetype m_used;
    const char m_separator;
    const char m_decimalPoint;
    const bool m_spreadsheet;
};

namespace {

void appendSlot(QByteArray &out, const TTelemetryRecord &record, int slot)
{
    // ASCII text is already valid UTF-8, so its bytes go in without a conversion.
    if (record.isAscii(slot)) {
        const QAnyStringView text = record.slotView(slot);
        out.append(static_cast<const char *>(text.data()), text.size());
    } else {
        out.append(record.slot(slot).toUtf8());
    }
}

} // namespace

CsvExporter::CsvExporter(QIODevice &device, const FlightState &flight, qint64 startUtcMs, bool senderColumns,
                         CsvDialect dialect)
    : m_device(device), m_flight(flight), m_startUtcMs(startUtcMs), m_dialect(dialect),
      m_columnCount(senderColumns ? FlightColumns.size() : SenderColumnsAt)
{
    m_buffer.reserve(FlushBytes + RowRoom);
    for (std::size_t i = 0; i < FlightColumns.size(); ++i)
        m_columns[i] = &flight.quantity(FlightColumns[i].id);
}

QByteArray CsvExporter::header(bool senderColumns, CsvDialect dialect)
{
    const std::size_t count = senderColumns ? FlightColumns.size() : SenderColumnsAt;
    QByteArray line;
    Row row(line, 0, dialect);
    row.field("время");
    row.separator();
    row.field("мс");
    row.separator();
    row.field("Номер пакета");
    for (const RecordSlots::Value &value : TableValues) {
        row.separator();
        row.field(QByteArray(value.caption) + RawSuffix);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i == OthersAt) {
            for (const char *caption : OtherCaptions) {
                row.separator();
                row.field(caption);
            }
        }
        row.separator();
        row.field(columnCaption(FlightColumns[i]));
    }
    line.resize(row.used());
    return line;
}

void CsvExporter::writeHeader()
{
    Row row(m_buffer, m_used, m_dialect);
    if (m_dialect.byteOrderMark())
        row.put("\xEF\xBB\xBF");
    row.put(header(m_columnCount > SenderColumnsAt, m_dialect));
    row.put("\n");
    m_used = row.used();
}

void CsvExporter::recordPresented(const PresentedRecord &presented)
{
    Row row(m_buffer, m_used, m_dialect);
    row.time(CaptureFormat::utcAt(m_startUtcMs, presented.receivedMs));
    row.separator();
    row.integer(presented.msCounter);
    row.separator();
    row.integer(presented.index);
    appendRecordValues(row, presented.record);
    appendFlightValues(row);
    row.put('\n');
    m_used = row.used();
    if (m_used >= FlushBytes)
        flush();
}

void CsvExporter::appendRecordValues(Row &row, const TTelemetryRecord &record)
{
    for (const RecordSlots::Value &value : TableValues) {
        row.separator();
        if (record.isAscii(value.slot) && (!value.isTwoPart() || record.isAscii(value.fraction))) {
            const QAnyStringView whole = record.slotView(value.slot);
            char text[2 * TTelemetryRecord::InlineCapacity];
            std::memcpy(text, whole.data(), size_t(whole.size()));
            qsizetype size = whole.size();
            if (value.isTwoPart()) {
                const QAnyStringView fraction = record.slotView(value.fraction);
                std::memcpy(text + size, fraction.data(), size_t(fraction.size()));
                size += fraction.size();
            }
            row.rawField(QByteArrayView(text, size), !value.isTwoPart());
            continue;
        }
        QByteArray field;
        appendSlot(field, record, value.slot);
        if (value.isTwoPart())
            appendSlot(field, record, value.fraction);
        row.rawField(field, !value.isTwoPart());
    }
}

void CsvExporter::appendFlightValues(Row &row)
{
    static_assert(FlightColumns.size() <= NumberCount && FlightColumns.size() == QuantityCatalog::CsvCount);
    auto number = m_numbers.begin();
    for (std::size_t i = 0; i < OthersAt; ++i)
        row.quantity(*m_columns[i], FlightColumns[i].csvDecimals, *number++);
    row.separator();
    row.put(m_flight.gpsHasFix() ? '1' : '0');
    row.separator();
    row.decimal(m_flight.consumedMah(), 1);
    row.separator();
    if (m_flight.cells().count() > 0)
        row.integer(m_flight.cells().count());
    for (std::size_t i = OthersAt; i < m_columnCount; ++i)
        row.quantity(column(i), FlightColumns[i].csvDecimals, *number++);
}

// The cells come from another source once a controller is recognised: they are looked up afresh.
const Quantity &CsvExporter::column(std::size_t i) const
{
    const QuantityId id = FlightColumns[i].id;
    return id == Measure::LowestCell || id == Measure::CellSum ? m_flight.quantity(id) : *m_columns[i];
}

// A short write counts as a failure, and a failure stays: later calls write nothing and return
// false.
bool CsvExporter::flush()
{
    if (!m_failed && m_used > 0)
        m_failed = m_device.write(m_buffer.constData(), m_used) != m_used;
    // Reset even after a failure, so the buffer does not keep growing with rows that cannot be
    // written.
    m_used = 0;
    return !m_failed;
}
