#include "CaptureReader.h"

#include "CaptureFormat.h"
#include "RawPaceEstimator.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

enum class Step { Ok, Cut, Overlong, PastEnd };

struct Decoded
{
    qint64 deltaMs = 0;
    quint64 length = 0;
    const char *bytes = nullptr;
};

Step step(CaptureFormat::Read read)
{
    return read == CaptureFormat::Read::Cut ? Step::Cut : Step::Overlong;
}

// One record at `p` (p < end); on Ok, `p` moves past it.
Step decode(const char *&p, const char *end, Decoded &out)
{
    const unsigned head = quint8(*p);
    const char *q = p + 1;
    quint64 delta = head >> 4;
    quint64 length = head & 0x0f;
    if (delta == CaptureFormat::DeltaFollows) {
        const CaptureFormat::Read read = CaptureFormat::readVarint(q, end, delta);
        if (read != CaptureFormat::Read::Ok)
            return step(read);
        out.deltaMs = CaptureFormat::unzigzag(delta);
    } else {
        out.deltaMs = qint64(delta);
    }
    if (length == CaptureFormat::LengthFollows) {
        const CaptureFormat::Read read = CaptureFormat::readVarint(q, end, length);
        if (read != CaptureFormat::Read::Ok)
            return step(read);
    }
    out.length = length;
    if (length > quint64(end - q))
        return Step::PastEnd;
    out.bytes = q;
    p = q + length;
    return Step::Ok;
}

// Wraps instead of overflowing on a garbled delta.
qint64 addMs(qint64 timeMs, qint64 deltaMs)
{
    return qint64(quint64(timeMs) + quint64(deltaMs));
}

} // namespace

CaptureReader::CaptureReader(const QString &path, Format format, const RawTiming &timing)
    : m_name(path), m_timing(timing)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("не удалось открыть файл захвата ") + path + QStringLiteral(": ") +
                  file.errorString();
        return;
    }
    // One read of the whole file: an hour is a few MB.
    m_data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("не удалось прочитать файл захвата ") + path + QStringLiteral(": ") +
                  file.errorString();
        return;
    }
    load(format);
}

CaptureReader::CaptureReader(const QByteArray &content, const QString &name, Format format,
                             const RawTiming &timing)
    : m_name(name), m_data(content), m_timing(timing)
{
    load(format);
}

void CaptureReader::load(Format format)
{
    const QByteArrayView magic(CaptureFormat::Magic, CaptureFormat::MagicSize);
    const bool hasMagic = QByteArrayView(m_data).startsWith(magic);
    m_raw =
        format == Format::Raw || (!hasMagic && m_name.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive));
    if (m_raw) {
        scanRaw();
        return;
    }
    if (!hasMagic) {
        // A capture cut inside its magic is still ours, with nothing in it.
        if (m_data.size() < magic.size() && magic.startsWith(m_data))
            damage(m_data.size(),
                   QStringLiteral("заголовок обрывается на конце файла (файл обрезан); записей нет"));
        else
            m_error =
                at(0) + QStringLiteral("нет сигнатуры файла захвата .dtlog (сырые байты читаются только "
                                       "из файлов .bin)");
        return;
    }
    if (readHeader())
        scanRecords();
}

bool CaptureReader::readHeader()
{
    const char *begin = m_data.constData();
    const char *end = begin + m_data.size();
    const auto cut = [&](const char *p) {
        damage(p - begin, QStringLiteral("заголовок обрывается на конце файла (файл обрезан); записей нет"));
        return false;
    };
    const char *p = begin + CaptureFormat::VersionOffset;
    if (p == end)
        return cut(p);
    const quint8 version = quint8(*p++);
    if (version != CaptureFormat::Version) {
        m_error = at(CaptureFormat::VersionOffset) +
                  QStringLiteral("версия формата захвата %1 не поддерживается (поддерживается %2)")
                      .arg(version)
                      .arg(CaptureFormat::Version);
        return false;
    }
    if (end - p < CaptureFormat::StartTimeSize)
        return cut(end);
    const qint64 startUtcMs = qFromLittleEndian<qint64>(p);
    p += CaptureFormat::StartTimeSize;
    quint64 portBytes = 0;
    const CaptureFormat::Read read = CaptureFormat::readVarint(p, end, portBytes);
    if (read == CaptureFormat::Read::Overlong) {
        damage(p - begin, QStringLiteral("испорчена длина имени порта в заголовке; записей нет"));
        return false;
    }
    if (read == CaptureFormat::Read::Cut || portBytes > quint64(end - p))
        return cut(end);
    m_startUtcMs = CaptureFormat::clampedUtcMs(startUtcMs);
    m_portName = QString::fromUtf8(p, qsizetype(portBytes));
    m_firstRecord = (p - begin) + qint64(portBytes);
    return true;
}

void CaptureReader::scanRecords()
{
    const char *begin = m_data.constData();
    const char *end = begin + m_data.size();
    const char *p = begin + m_firstRecord;
    qint64 timeMs = 0;
    Decoded record;
    while (p != end) {
        const char *start = p;
        const Step result = decode(p, end, record);
        if (result != Step::Ok) {
            const qint64 offset = start - begin;
            if (result == Step::PastEnd)
                damage(offset,
                       QStringLiteral("длина записи %1 байт выходит за конец файла (до конца %2 байт); "
                                      "прочитаны записи до неё")
                           .arg(record.length)
                           .arg(end - start));
            else if (result == Step::Cut)
                damage(offset, QStringLiteral("запись обрывается на конце файла (файл обрезан); прочитаны "
                                              "записи до неё"));
            else
                damage(offset,
                       QStringLiteral("испорчена запись (число длиннее 64 бит); прочитаны записи до неё"));
            break;
        }
        if (record.deltaMs < 0)
            backwardStep(start - begin, record.deltaMs);
        if (record.deltaMs > GapMs)
            m_summary.gaps.append({timeMs, record.deltaMs});
        timeMs = addMs(timeMs, record.deltaMs);
        m_summary.durationMs = std::max(m_summary.durationMs, timeMs);
        m_summary.bytes += qint64(record.length);
        ++m_summary.records;
    }
    m_recordsEnd = p - begin;
    if (m_summary.backwardSteps > MaxBackwardWarnings)
        m_warnings << m_name + QStringLiteral(": всего шагов времени назад: %1").arg(m_summary.backwardSteps);
    rewind();
}

void CaptureReader::backwardStep(qint64 offset, qint64 stepMs)
{
    if (++m_summary.backwardSteps <= MaxBackwardWarnings)
        warn(offset, QStringLiteral("время идёт назад на %1 мс; записи воспроизводятся в порядке файла")
                         .arg(-quint64(stepMs)));
}

void CaptureReader::scanRaw()
{
    m_firstRecord = 0;
    m_recordsEnd = m_data.size();
    m_summary.bytes = m_data.size();
    m_summary.records = (m_data.size() + RawChunkBytes - 1) / RawChunkBytes;
    if (m_timing.bytesPerSecond > 0) {
        m_pace.bytesPerSecond = m_timing.bytesPerSecond;
        m_pace.source = RawPace::Source::Given;
    } else if (const std::optional<RawPace> estimate = RawPaceEstimator::estimate(m_data)) {
        m_pace = *estimate;
    }
    m_summary.durationMs = m_pace.msAt(m_data.size());
    rewind();
}

CaptureReader::Record CaptureReader::rawRecord(qint64 offset) const
{
    const qint64 chunkStart = offset - offset % RawChunkBytes;
    const qint64 chunkEnd = std::min<qint64>(chunkStart + RawChunkBytes, m_data.size());
    return {m_pace.msAt(chunkEnd),
            QByteArrayView(m_data.constData() + chunkStart, chunkEnd - chunkStart)};
}

bool CaptureReader::next(Record &record)
{
    if (m_position >= m_recordsEnd)
        return false;
    if (m_raw) {
        record = rawRecord(m_position);
        m_position += record.bytes.size();
        return true;
    }
    const char *begin = m_data.constData();
    const char *p = begin + m_position;
    Decoded decoded;
    // Checked whole on opening.
    decode(p, begin + m_recordsEnd, decoded);
    m_timeMs = addMs(m_timeMs, decoded.deltaMs);
    record.receivedMs = m_timeMs;
    record.bytes = QByteArrayView(decoded.bytes, qsizetype(decoded.length));
    m_position = p - begin;
    return true;
}

void CaptureReader::rewind()
{
    m_position = m_firstRecord;
    m_timeMs = 0;
}

void CaptureReader::damage(qint64 offset, const QString &text)
{
    if (m_damageOffset < 0) {
        m_damageOffset = offset;
        m_damageText = at(offset) + text;
    }
    warn(offset, text);
}

void CaptureReader::warn(qint64 offset, const QString &text)
{
    m_warnings << at(offset) + text;
}

QString CaptureReader::at(qint64 offset) const
{
    return m_name + QStringLiteral(", смещение %1: ").arg(offset);
}
