/*
 * Encodes a parsed radio log as capture bytes: a header, then one record for each row that has
 * something to send. For each such row, encode() feeds a shared DSeriesFrameWriter the link frame
 * and then the hub values, and takes the bytes as one record. Records carry the time since the
 * record before them, so rows must be handled in order. The cell count is settled from the whole
 * log before the first row is written.
 */
#include "RadioLogCapture.h"

#include "DSeriesFrameWriter.h"
#include "capture/CaptureFormat.h"
#include "decode/HubDataId.h"

#include <QtEndian>

#include <cmath>

namespace {

using Q = QuantityId;
namespace Id = HubDataId;

constexpr double KmhPerKnot = 1.852;
// A cell step is 2 mV, so 4.2 V is 2100 steps.
constexpr double CellVoltsPerStep = 1.0 / 500;
// EdgeTX's VFAS_D_HIPREC_OFFSET: a VFAS from it on counts hundredths of a volt.
constexpr int VfasHundredthsOffset = 2000;
constexpr int RpmPerUnit = 60;

qint16 clamped(double value)
{
    return qint16(qBound<double>(-32768, std::round(value), 32767));
}

// A link frame's byte.
int byteOf(double value)
{
    return int(qBound(0.0, std::round(value), 255.0));
}

// Both numbers go out as separate hub values, and at most one of them carries the sign.
struct Split
{
    qint16 whole;
    qint16 part;
};

// The hub's two frames of a decimal: the sign on the whole part, on the
// fraction when the whole is 0.
Split split(double value, int partsPerUnit)
{
    // The whole part is 16 bits: beyond them a value is the nearest end.
    const double steps = std::round(qMin(std::abs(value), 32767.0) * partsPerUnit);
    // Rounding came before the split, so with 100 parts 1.999 becomes 2 and 0, not 1 and 100.
    const double whole = std::floor(steps / partsPerUnit);
    const int part = int(steps - whole * partsPerUnit);
    if (value >= 0 || steps == 0)
        return {clamped(whole), qint16(part)};
    // With 100 parts -12.34 gives -12 and 34, and -0.5 gives 0 and -50, as a whole part of 0
    // cannot hold a sign.
    return whole > 0 ? Split{clamped(-whole), qint16(part)} : Split{0, qint16(-part)};
}

void decimal(DSeriesFrameWriter &out, int wholeId, int partId, double value, int partsPerUnit)
{
    const Split s = split(value, partsPerUnit);
    out.hubValue(wholeId, s.whole);
    out.hubValue(partId, s.part);
}

// Degrees as the hub's ddmm.mmmm: the whole frame ddmm, the part the
// minutes' ten-thousandths, then the hemisphere letter.
void coordinate(DSeriesFrameWriter &out, int wholeId, int partId, int hemisphereId, double degrees,
                char positive, char negative)
{
    const double magnitude = std::abs(degrees);
    // Worked example: -33.8688 degrees is 20321280 ten-thousandths of a minute, or 2032 whole
    // minutes and a rest of 1280. That sends 3352, 1280 and the negative letter. Rounding once at
    // the finest step lets a carry reach the minutes and degrees.
    const qint64 tenThousandthMinutes = std::llround(magnitude * 60 * 10000);
    const qint64 minutes = tenThousandthMinutes / 10000;
    out.hubValue(wholeId, qint16(minutes / 60 * 100 + minutes % 60));
    out.hubValue(partId, qint16(tenThousandthMinutes % 10000));
    out.hubValue(hemisphereId, qint16(degrees < 0 ? negative : positive));
}

void cells(DSeriesFrameWriter &out, double sumVolts, int count)
{
    const int steps = int(qBound(0.0, std::round(sumVolts / count / CellVoltsPerStep), double(0xFFF)));
    for (int index = 0; index < count; ++index) {
        // The low byte of the steps goes to the high byte of the word, the cell index to bits 4 to
        // 7, and the top four bits of the steps to the bottom. 12.6 V over 3 cells is 2100 steps,
        // 0x834, so cell 1 is sent as 0x3418. The index has four bits, hence at most 16 cells.
        const int word = (steps & 0xFF) << 8 | index << 4 | steps >> 8;
        out.hubValue(Id::CellVolts, qint16(quint16(word)));
    }
}

// Scales one quantity to its sensor's integer. Quantities without a case send nothing here; A1, A2
// and the RSSI travel in the link frame instead.
void hubValue(DSeriesFrameWriter &out, QuantityId id, double v, int cellCount)
{
    switch (id) {
    case Q::GpsAltitude:
        decimal(out, Id::GpsAltitudeWhole, Id::GpsAltitudePart, v, 100);
        break;
    case Q::GroundSpeed:
        decimal(out, Id::GpsSpeedWhole, Id::GpsSpeedPart, v / KmhPerKnot, 100);
        break;
    case Q::Course:
        decimal(out, Id::CourseWhole, Id::CoursePart, v, 100);
        break;
    case Q::BaroAltitude:
        // Hundredths: a part above 9 tells every reading of 0x21 so.
        decimal(out, Id::BaroAltitudeWhole, Id::BaroAltitudePart, v, 100);
        break;
    case Q::VerticalSpeed:
        out.hubValue(Id::VerticalSpeed, clamped(v * 100));
        break;
    case Q::BatteryVoltage:
        // 12.34 V is sent as 3234. The 16-bit limit is reached at 307.67 V.
        out.hubValue(Id::Vfas, clamped(VfasHundredthsOffset + v * 100));
        break;
    case Q::Current:
        out.hubValue(Id::Current, clamped(v * 10));
        break;
    case Q::Fuel:
        out.hubValue(Id::Fuel, clamped(v));
        break;
    case Q::Temperature1:
        out.hubValue(Id::Temperature1, clamped(v));
        break;
    case Q::Temperature2:
        out.hubValue(Id::Temperature2, clamped(v));
        break;
    case Q::Rpm:
        // The count uses all 16 bits as unsigned, so it is bounded to 65535 here and not by
        // clamped(), which would stop at 32767.
        out.hubValue(Id::Rpm, qint16(quint16(qBound(0.0, std::round(v / RpmPerUnit), 65535.0))));
        break;
    case Q::AccelX:
    case Q::AccelY:
    case Q::AccelZ:
        // Relies on QuantityId and HubDataId numbering the three axes in the same order and
        // spacing. 1.5 g is sent as 1500.
        out.hubValue(Id::AccelX + int(id) - int(Q::AccelX), clamped(v * 1000));
        break;
    case Q::CellSum:
        if (v > 0)
            cells(out, v, cellCount);
        break;
    default:
        break;
    }
}

bool isGpsValue(QuantityId id)
{
    return id == Q::GpsAltitude || id == Q::GroundSpeed || id == Q::Course;
}

// The GPS's own values before its position, as its frames are taken with
// the fix they come before: the position completes the update.
void hubValues(DSeriesFrameWriter &out, const RadioLog::Row &row, int cellCount)
{
    for (const auto &[id, v] : row.values) {
        if (isGpsValue(id))
            hubValue(out, id, v, cellCount);
    }
    if (row.position) {
        coordinate(out, Id::LatitudeWhole, Id::LatitudePart, Id::NorthSouth, row.position->latitude(), 'N', 'S');
        coordinate(out, Id::LongitudeWhole, Id::LongitudePart, Id::EastWest, row.position->longitude(), 'E', 'W');
    }
    for (const auto &[id, v] : row.values) {
        if (!isGpsValue(id))
            hubValue(out, id, v, cellCount);
    }
}

// Asks the columns, not the rows: a log without an RSSI column must not have its rows dropped for
// lacking a signal.
bool logsRssi(const RadioLog &log)
{
    for (const RadioLogColumn &c : log.columns()) {
        if (c.kind() == RadioLogColumn::Kind::Quantity && c.quantity() == Q::UplinkRssi)
            return true;
    }
    return false;
}

double highestCellSum(const RadioLog &log)
{
    // The maximum over the whole log keeps the cell count the same while the battery drains.
    double highest = 0;
    for (const RadioLog::Row &row : log.rows())
        highest = qMax(highest, row.value(Q::CellSum).value_or(0));
    return highest;
}

void appendRecord(QByteArray &out, QByteArrayView bytes, qint64 deltaMs)
{
    // The first byte packs the time step in its high half and the length in its low half, so 2 ms
    // and 11 bytes give 0x2B. A number too large for its half follows as a varint, the time before
    // the length. A negative step, as when the radio's clock was set back, takes the long form,
    // where zigzag keeps small negative numbers short.
    const bool shortDelta = deltaMs >= 0 && deltaMs < CaptureFormat::DeltaFollows;
    const bool shortLength = bytes.size() < 16;
    const unsigned high = shortDelta ? unsigned(deltaMs) : CaptureFormat::DeltaFollows;
    const unsigned low = shortLength ? unsigned(bytes.size()) : CaptureFormat::LengthFollows;
    out.append(char(high << 4 | low));
    if (!shortDelta)
        CaptureFormat::appendVarint(out, CaptureFormat::zigzag(deltaMs));
    if (!shortLength)
        CaptureFormat::appendVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

QByteArray header(qint64 startUtcMs)
{
    QByteArray out(CaptureFormat::Magic, CaptureFormat::MagicSize);
    out.append(char(CaptureFormat::Version));
    char start[CaptureFormat::StartTimeSize];
    qToLittleEndian<qint64>(CaptureFormat::clampedUtcMs(startUtcMs), start);
    out.append(start, sizeof start);
    const QByteArray port = RadioLogCapture::portName().toUtf8();
    // The length counts UTF-8 bytes, not characters: this name has 13 characters and 25 bytes.
    CaptureFormat::appendVarint(out, quint64(port.size()));
    out.append(port);
    return out;
}

} // namespace

QString RadioLogCapture::portName()
{
    return QStringLiteral("журнал пульта");
}

int RadioLogCapture::cellCount(double highestSumVolts)
{
    // 12.6 V gives 2.86, so 3 cells. The tiny subtraction keeps 13.2 V at 3 cells if the division
    // lands just above 3. A log without a cell sum gives 1, which keeps the division in cells()
    // valid.
    return int(qBound(1.0, std::ceil(highestSumVolts / MaxCellVolts - 1e-9), 16.0));
}

QByteArray RadioLogCapture::encode(const RadioLog &log, qint64 startUtcMs)
{
    const QList<RadioLog::Row> &rows = log.rows();
    const qint64 firstMs = rows.isEmpty() ? 0 : rows.first().timeMs;
    QByteArray out = header(log.hasClock() ? firstMs : startUtcMs);
    const bool rssiColumn = logsRssi(log);
    const int count = cellCount(highestCellSum(log));
    DSeriesFrameWriter frames;
    qint64 previousMs = 0;
    for (const RadioLog::Row &row : rows) {
        const double rssi = row.value(Q::UplinkRssi).value_or(0);
        // Skipped rows leave `previousMs` alone, so the next record's step spans the gap: rows at
        // 0, 1000 and 2000 ms with the middle one skipped give steps of 0 and 2000.
        if (rssiColumn && rssi <= 0)
            continue;
        if (rssiColumn) {
            frames.linkFrame(byteOf(row.value(Q::A1).value_or(0)), byteOf(row.value(Q::A2).value_or(0)),
                             byteOf(rssi), byteOf(rssi));
        }
        hubValues(frames, row, count);
        const QByteArray bytes = frames.take();
        if (bytes.isEmpty())
            continue;
        const qint64 timeMs = row.timeMs - firstMs;
        appendRecord(out, bytes, timeMs - previousMs);
        previousMs = timeMs;
    }
    return out;
}
