#include "TemplateOutputWriter.h"

#include "records/TTelemetryRecord.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

// The value of each tag step, in step order.
QString stepValue(int step, const TTelemetryRecord &r)
{
    switch (step) {
    case 0: return r.slot(2);
    case 1: return r.slot(5);
    case 2: return r.slot(16);
    case 3: return r.slot(40);
    case 4: return r.GpsSpeedText();
    case 5: return r.LatitudeText();
    case 6: return r.LongitudeText();
    case 7: return r.CourseText();
    case 8: return r.slot(3);
    case 9: return r.slot(4);
    case 10: return r.slot(43);
    case 11: return r.slot(44);
    case 12: return r.GpsAltitudeText();
    case 13: return r.slot(41);
    case 14: return r.slot(42);
    default: return {};
    }
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Case-insensitive search for ASCII text, where Qt's case folding is plain
// ASCII folding.
qsizetype indexOfAscii(QStringView text, QStringView tag, qsizetype from)
{
    const char16_t first = asciiLower(tag.front().unicode());
    for (qsizetype at = from; at + tag.size() <= text.size(); ++at) {
        if (asciiLower(text[at].unicode()) != first)
            continue;
        qsizetype i = 1;
        while (i < tag.size() && asciiLower(text[at + i].unicode()) == asciiLower(tag[i].unicode()))
            ++i;
        if (i == tag.size())
            return at;
    }
    return -1;
}

// What QString::replace(tag, value, Qt::CaseInsensitive) does. Its general
// folding search was most of the cost of a record, so ASCII text, the usual
// case, is searched here.
void replaceIgnoringCase(QString &line, bool lineIsAscii, const QString &tag, const QString &value)
{
    if (!lineIsAscii || !isAscii(tag)) {
        line.replace(tag, value, Qt::CaseInsensitive);
        return;
    }
    qsizetype at = indexOfAscii(line, tag, 0);
    if (at < 0)
        return;
    QString result;
    result.reserve(line.size() + 2 * value.size());
    qsizetype copied = 0;
    while (at >= 0) {
        result.append(QStringView(line).sliced(copied, at - copied)).append(value);
        copied = at + tag.size();
        at = indexOfAscii(line, tag, copied);
    }
    result.append(QStringView(line).sliced(copied));
    line = std::move(result);
}

} // namespace

const TemplateOutputWriter::Tags &TemplateOutputWriter::defaultTags()
{
    static const Tags tags{
        QStringLiteral("temp1"),       QStringLiteral("temp2"),         QStringLiteral("altitude"),
        QStringLiteral("ampere"),      QStringLiteral("gpsspeed"),      QStringLiteral("gpslatitude"),
        QStringLiteral("gpslongtitude"), QStringLiteral("gpscourse"),   QStringLiteral("rpm"),
        QStringLiteral("fuel"),        QStringLiteral("A1"),            QStringLiteral("A2"),
        QStringLiteral("gpsa_ltitude"), QStringLiteral("rssitx"),       QStringLiteral("rssirx"),
    };
    return tags;
}

QString TemplateOutputWriter::fill(const QString &templateText, const TTelemetryRecord &record) const
{
    QString line = templateText;
    bool lineIsAscii = isAscii(line);
    for (int step = 0; step < TagCount; ++step) {
        const QString &tag = m_tags[step];
        // An empty tag would match everywhere; it stands for nothing.
        if (tag.isEmpty())
            continue;
        // Every occurrence is found first, so the value just inserted is not
        // searched again by the same step.
        const QString value = stepValue(step, record);
        replaceIgnoringCase(line, lineIsAscii, tag, value);
        lineIsAscii = lineIsAscii && isAscii(value);
    }
    return line;
}

bool TemplateOutputWriter::write(QIODevice &device, const QString &text, QString *error)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    const qint64 written = device.write(bytes);
    if (written == bytes.size())
        return true;
    if (error)
        *error = device.errorString();
    return false;
}
