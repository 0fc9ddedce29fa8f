#include "CaptureReader.h"

#include "CaptureFormat.h"
#include "RawPaceEstimator.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>

namespace {

enum class Step { Ok, Cut, Overlong };

struct Head
{
    qint64 deltaMs = 0;
    quint64 length = 0;
    qsizetype size = 0; // the head byte and its varints
};

// The longest head: its byte and two varints.
constexpr qsizetype MaxHeadBytes = 1 + 2 * CaptureFormat::MaxVarintSize;

// Only for a failed read: anything that is not Cut, Ok included, comes out as Overlong.
Step step(CaptureFormat::Read read)
{
    return read == CaptureFormat::Read::Cut ? Step::Cut : Step::Overlong;
}

// The head of the record at `p` (p < end).
Step decodeHead(const char *p, const char *end, Head &out)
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
    out.size = q - p;
    return Step::Ok;
}

// Up to `count` bytes; fewer only at the end of the stream or on an error.
qsizetype readSome(QIODevice &device, char *to, qsizetype count)
{
    qsizetype got = 0;
    while (got < count) {
        const qint64 n = device.read(to + got, count - got);
        if (n < 0)
            return -1;
        if (n == 0 && !device.waitForReadyRead(-1))
            break;
        got += qsizetype(n);
    }
    return got;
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
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("не удалось открыть файл захвата ") + path + QStringLiteral(": ") +
                  file->errorString();
        return;
    }
    m_device = std::move(file);
    load(format);
}

CaptureReader::CaptureReader(const QByteArray &content, const QString &name, Format format,
                             const RawTiming &timing)
    : m_name(name), m_timing(timing)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    load(format);
}

CaptureReader::CaptureReader(std::unique_ptr<QIODevice> device, const QString &name, Format format,
                             const RawTiming &timing)
    : m_name(name), m_device(std::move(device)), m_timing(timing)
{
    load(format);
}

CaptureReader::~CaptureReader() = default;

std::unique_ptr<CaptureReader> CaptureReader::refused(const QString &name, const QString &error)
{
    auto reader = std::make_unique<CaptureReader>(QByteArray(), name);
    reader->m_error = error;
    return reader;
}

void CaptureReader::load(Format format)
{
    const QByteArrayView magic(CaptureFormat::Magic, CaptureFormat::MagicSize);
    QByteArray first(magic.size(), Qt::Uninitialized);
    const qsizetype got = readSome(*m_device, first.data(), first.size());
    if (got < 0)
        return readFailed();
    first.truncate(got);
    const bool hasMagic = QByteArrayView(first).startsWith(magic);
    m_raw =
        format == Format::Raw || (!hasMagic && m_name.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive));
    // A capture cut inside its magic is still ours, with nothing in it.
    const bool cutMagic = first.size() < magic.size() && magic.startsWith(first);
    if (!m_raw && !hasMagic && !cutMagic) {
        m_error = at(0) + QStringLiteral("нет сигнатуры файла захвата .dtlog (сырые байты читаются только "
                                         "из файлов .bin)");
        return;
    }
    if (m_device->isSequential() ? !spoolStream(first) : !m_device->seek(0))
        return readFailed();
    m_size = m_device->size();
    if (m_raw) {
        scanRaw();
        return;
    }
    if (!hasMagic) {
        damage(m_size, QStringLiteral("заголовок обрывается на конце файла (файл обрезан); записей нет"));
        return;
    }
    if (readHeader())
        scanRecords();
}

// A stream is read once: the rest of it goes to a temporary file, which the
// reader then reads as any other file.
bool CaptureReader::spoolStream(const QByteArray &first)
{
    auto spool = std::make_unique<QTemporaryFile>();
    if (!spool->open() || spool->write(first) != first.size())
        return false;
    QByteArray chunk(BufferBytes, Qt::Uninitialized);
    for (;;) {
        const qsizetype got = readSome(*m_device, chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (spool->write(chunk.constData(), got) != got) {
            m_error = QStringLiteral("не удалось сохранить поток ") + m_name +
                      QStringLiteral(" во временный файл: ") + spool->errorString();
            return false;
        }
    }
    if (!spool->flush() || !spool->seek(0))
        return false;
    m_device = std::move(spool);
    return true;
}

bool CaptureReader::fill(qint64 offset, qsizetype need)
{
    const qint64 want = std::min<qint64>(need, m_size - offset);
    if (offset >= m_bufferOffset && offset + want <= m_bufferOffset + m_buffer.size())
        return true;
    const qint64 count = std::min<qint64>(std::max<qint64>(BufferBytes, want), m_size - offset);
    m_buffer.resize(qsizetype(count));
    m_bufferOffset = offset;
    if (!m_device->seek(offset) || readSome(*m_device, m_buffer.data(), m_buffer.size()) != count) {
        m_buffer.clear();
        return false;
    }
    return true;
}

void CaptureReader::readFailed()
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("не удалось прочитать файл захвата ") + m_name + QStringLiteral(": ") +
                  m_device->errorString();
    m_recordsEnd = 0;
    m_firstRecord = 0;
    m_position = 0;
}

bool CaptureReader::readHeader()
{
    if (!fill(0, CaptureFormat::PortNameOffset + CaptureFormat::MaxVarintSize + MaxPortNameBytes)) {
        readFailed();
        return false;
    }
    // The buffer ends before the file only where a whole header has room.
    const char *begin = m_buffer.constData();
    const char *end = begin + m_buffer.size();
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
    const qint64 nameOffset = p - begin;
    if (read == CaptureFormat::Read::Cut || portBytes > quint64(m_size - nameOffset)) {
        damage(m_size, QStringLiteral("заголовок обрывается на конце файла (файл обрезан); записей нет"));
        return false;
    }
    m_startUtcMs = CaptureFormat::clampedUtcMs(startUtcMs);
    m_portName = QString::fromUtf8(p, qsizetype(std::min<quint64>(portBytes, MaxPortNameBytes)));
    m_firstRecord = nameOffset + qint64(portBytes);
    return true;
}

void CaptureReader::scanRecords()
{
    qint64 offset = m_firstRecord;
    qint64 timeMs = 0;
    Head record;
    while (offset < m_size) {
        if (!fill(offset, MaxHeadBytes))
            return readFailed();
        const char *p = m_buffer.constData() + (offset - m_bufferOffset);
        const Step result = decodeHead(p, m_buffer.constData() + m_buffer.size(), record);
        if (result == Step::Cut) {
            damage(offset, QStringLiteral("запись обрывается на конце файла (файл обрезан); прочитаны "
                                          "записи до неё"));
            break;
        }
        if (result == Step::Overlong) {
            damage(offset,
                   QStringLiteral("испорчена запись (число длиннее 64 бит); прочитаны записи до неё"));
            break;
        }
        if (record.length > quint64(m_size - offset - record.size)) {
            damage(offset, QStringLiteral("длина записи %1 байт выходит за конец файла (до конца %2 байт); "
                                          "прочитаны записи до неё")
                               .arg(record.length)
                               .arg(m_size - offset));
            break;
        }
        if (record.deltaMs < 0)
            backwardStep(offset, record.deltaMs);
        if (record.deltaMs > GapMs && m_summary.gapCount++ < MaxGaps)
            m_summary.gaps.append({timeMs, record.deltaMs});
        timeMs = addMs(timeMs, record.deltaMs);
        m_summary.durationMs = std::max(m_summary.durationMs, timeMs);
        m_summary.bytes += qint64(record.length);
        ++m_summary.records;
        offset += record.size + qint64(record.length);
    }
    m_recordsEnd = offset;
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
    m_recordsEnd = m_size;
    m_summary.bytes = m_size;
    m_summary.records = (m_size + RawChunkBytes - 1) / RawChunkBytes;
    if (m_timing.bytesPerSecond > 0) {
        m_pace.bytesPerSecond = m_timing.bytesPerSecond;
        m_pace.source = RawPace::Source::Given;
    } else {
        RawPaceEstimator estimator;
        for (qint64 offset = 0; offset < m_size; offset += m_buffer.size()) {
            if (!fill(offset, BufferBytes))
                return readFailed();
            estimator.feed(m_buffer);
        }
        if (const std::optional<RawPace> estimate = estimator.result())
            m_pace = *estimate;
    }
    m_summary.durationMs = m_pace.msAt(m_size);
    rewind();
}

bool CaptureReader::rawRecord(qint64 offset, Record &record)
{
    const qint64 chunkStart = offset - offset % RawChunkBytes;
    const qint64 chunkEnd = std::min<qint64>(chunkStart + RawChunkBytes, m_size);
    if (!fill(chunkStart, qsizetype(chunkEnd - chunkStart)))
        return false;
    record = {m_pace.msAt(chunkEnd),
              QByteArrayView(m_buffer.constData() + (chunkStart - m_bufferOffset), chunkEnd - chunkStart)};
    return true;
}

bool CaptureReader::next(Record &record)
{
    if (m_pieceLeft > 0) {
        const qsizetype size = qsizetype(std::min<quint64>(m_pieceLeft, BufferBytes));
        if (!fill(m_position, size))
            return false;
        record.receivedMs = m_pieceMs;
        record.bytes = QByteArrayView(m_buffer.constData() + (m_position - m_bufferOffset), size);
        m_position += size;
        m_pieceLeft -= quint64(size);
        return true;
    }
    if (m_position >= m_recordsEnd)
        return false;
    if (m_raw) {
        if (!rawRecord(m_position, record))
            return false;
        m_position += record.bytes.size();
        return true;
    }
    if (!fill(m_position, MaxHeadBytes))
        return false;
    Head head;
    // Checked whole on opening.
    decodeHead(m_buffer.constData() + (m_position - m_bufferOffset), m_buffer.constData() + m_buffer.size(),
               head);
    m_timeMs = addMs(m_timeMs, head.deltaMs);
    m_position += head.size;
    m_pieceLeft = head.length;
    m_pieceMs = m_timeMs;
    if (head.length == 0) {
        record.receivedMs = m_timeMs;
        record.bytes = QByteArrayView(m_buffer.constData() + (m_position - m_bufferOffset), 0);
        return true;
    }
    return next(record);
}

void CaptureReader::rewind()
{
    m_position = m_firstRecord;
    m_timeMs = 0;
    m_pieceLeft = 0;
}

// Records where the readable part ends, and also adds the same text to the warnings, so a caller
// that shows both repeats it.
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
