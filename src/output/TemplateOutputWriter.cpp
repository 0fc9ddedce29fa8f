#include "TemplateOutputWriter.h"

#include "AsciiText.h"
#include "TemplatePlan.h"
#include "TemplateStepValues.h"
#include "records/RecordSlots.h"
#include "records/TTelemetryRecord.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <cerrno>
#include <unistd.h>

namespace {

// The text's UTF-16 code units, little-endian; `converted` holds them only on
// a big-endian machine.
QByteArrayView littleEndianBytes(const QString &text, QByteArray &converted)
{
    const qsizetype size = text.size() * 2;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        return QByteArrayView(reinterpret_cast<const char *>(text.utf16()), size);
    } else {
        converted.resize(size);
        qToLittleEndian<quint16>(text.utf16(), text.size(), converted.data());
        return converted;
    }
}

// What QString::replace(tag, value, Qt::CaseInsensitive) does, with the usual
// ASCII text searched by plain ASCII folding.
void replaceIgnoringCase(QString &line, bool lineIsAscii, const QString &tag, const QString &value)
{
    if (!lineIsAscii || !AsciiText::isAscii(tag)) {
        line.replace(tag, value, Qt::CaseInsensitive);
        return;
    }
    qsizetype at = AsciiText::indexOfIgnoringCase(line, tag, 0);
    if (at < 0)
        return;
    QString result;
    result.reserve(line.size() + 2 * value.size());
    qsizetype copied = 0;
    while (at >= 0) {
        result.append(QStringView(line).sliced(copied, at - copied)).append(value);
        copied = at + tag.size();
        at = AsciiText::indexOfIgnoringCase(line, tag, copied);
    }
    result.append(QStringView(line).sliced(copied));
    line = std::move(result);
}

} // namespace

const TemplateOutputWriter::Tags &TemplateOutputWriter::defaultTags()
{
    static const Tags tags = [] {
        Tags result;
        const auto steps = RecordSlots::templateSteps();
        for (int step = 0; step < TagCount; ++step)
            result[step] = QString::fromUtf8(steps[step].templateTag);
        return result;
    }();
    return tags;
}

TemplateOutputWriter::TemplateOutputWriter() = default;
TemplateOutputWriter::TemplateOutputWriter(const TemplateOutputWriter &other) : m_tags(other.m_tags) {}
TemplateOutputWriter::~TemplateOutputWriter() = default;

TemplateOutputWriter &TemplateOutputWriter::operator=(const TemplateOutputWriter &other)
{
    if (this != &other)
        setTags(other.m_tags);
    return *this;
}

void TemplateOutputWriter::setTags(const Tags &tags)
{
    m_tags = tags;
    m_plan.reset();
}

QString TemplateOutputWriter::fill(const QString &templateText, const TTelemetryRecord &record) const
{
    QString line;
    fill(templateText, record, line);
    return line;
}

void TemplateOutputWriter::fill(const QString &templateText, const TTelemetryRecord &record,
                                QString &line) const
{
    if (!m_plan || !m_plan->matches(templateText))
        m_plan = std::make_unique<TemplatePlan>(templateText, m_tags);
    if (m_plan->usable() && record.isAscii()) {
        if (m_plan->holdsFor(record)) {
            m_plan->fill(record, line);
            return;
        }
    }
    line = fillStepByStep(templateText, record);
}

QString TemplateOutputWriter::fillStepByStep(const QString &templateText,
                                             const TTelemetryRecord &record) const
{
    QString line = templateText;
    bool lineIsAscii = AsciiText::isAscii(line);
    for (int step = 0; step < TagCount; ++step) {
        const QString &tag = m_tags[step];
        // An empty tag would match everywhere; it stands for nothing.
        if (tag.isEmpty())
            continue;
        // Every occurrence is found first, so the value just inserted is not
        // searched again by the same step.
        const QString value = TemplateStepValues::stepValue(step, record);
        replaceIgnoringCase(line, lineIsAscii, tag, value);
        lineIsAscii = lineIsAscii && AsciiText::isAscii(value);
    }
    return line;
}

bool TemplateOutputWriter::write(QIODevice &device, const QString &text, QString *error)
{
    QByteArray converted;
    const QByteArrayView bytes = littleEndianBytes(text, converted);
    if (device.write(bytes.data(), bytes.size()) == bytes.size())
        return true;
    if (error)
        *error = device.errorString();
    return false;
}

qint64 TemplateOutputWriter::write(int fd, const QString &text, int *errorCode)
{
    QByteArray converted;
    const QByteArrayView bytes = littleEndianBytes(text, converted);
    qint64 written = 0;
    // A short write is followed by one for the rest, which either finishes the
    // text or fails with the reason that cut the first one short.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (errorCode)
            *errorCode = n < 0 ? errno : ENOSPC; // nothing taken at all: the device is full
        break;
    }
    return written;
}
