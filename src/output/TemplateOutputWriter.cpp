#include "TemplateOutputWriter.h"

#include "records/TTelemetryRecord.h"

#include <QIODevice>
#include <QtEndian>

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
    for (int step = 0; step < TagCount; ++step) {
        const QString &tag = m_tags[step];
        // An empty tag would match everywhere; it stands for nothing.
        if (tag.isEmpty() || !line.contains(tag, Qt::CaseInsensitive))
            continue;
        // QString::replace finds every occurrence first, so the value just
        // inserted is not searched again by the same step.
        line.replace(tag, stepValue(step, record), Qt::CaseInsensitive);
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
