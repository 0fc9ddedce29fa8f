#include "TemplateOutputWriter.h"

#include "AsciiText.h"
#include "TemplatePlan.h"
#include "TemplateStepValues.h"
#include "records/TTelemetryRecord.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

namespace {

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
    static const Tags tags{
        QStringLiteral("temp1"),         QStringLiteral("temp2"),     QStringLiteral("altitude"),
        QStringLiteral("ampere"),        QStringLiteral("gpsspeed"),  QStringLiteral("gpslatitude"),
        QStringLiteral("gpslongtitude"), QStringLiteral("gpscourse"), QStringLiteral("rpm"),
        QStringLiteral("fuel"),          QStringLiteral("A1"),        QStringLiteral("A2"),
        QStringLiteral("gpsa_ltitude"),  QStringLiteral("rssitx"),    QStringLiteral("rssirx"),
    };
    return tags;
}

TemplateOutputWriter::TemplateOutputWriter() = default;
TemplateOutputWriter::~TemplateOutputWriter() = default;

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
        m_plan = std::make_shared<const TemplatePlan>(templateText, m_tags);
    if (m_plan->usable()) {
        TemplateStepValues values;
        if (values.gather(record) && m_plan->holdsFor(values)) {
            m_plan->fill(values, line);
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
    const qint64 size = text.size() * 2;
    qint64 written;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        written = device.write(reinterpret_cast<const char *>(text.utf16()), size);
    } else {
        QByteArray bytes(size, Qt::Uninitialized);
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
        written = device.write(bytes);
    }
    if (written == size)
        return true;
    if (error)
        *error = device.errorString();
    return false;
}
