/*
 * Ties the export kinds to their names through one table, and picks a kind from a file's suffix
 * without regard to letter case.
 */
#include "ExportFormat.h"

#include <QFileInfo>

#include <array>

namespace {

// Must keep the order of the Kind enum: name() indexes the table by the enum's value, and
// fromName() casts the index back to a Kind.
constexpr std::array Names{"csv", "template", "gpx", "kml", "jsonl"};

} // namespace

QString ExportFormat::name(Kind kind)
{
    return QString::fromLatin1(Names[std::size_t(kind)]);
}

std::optional<ExportFormat::Kind> ExportFormat::fromName(const QString &name)
{
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (name == QLatin1String(Names[i]))
            return Kind(i);
    }
    return std::nullopt;
}

ExportFormat::Kind ExportFormat::fromFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("gpx"))
        return Gpx;
    if (suffix == QLatin1String("kml"))
        return Kml;
    if (suffix == QLatin1String("jsonl"))
        return Jsonl;
    return Csv;
}

QStringList ExportFormat::names()
{
    QStringList result;
    for (const char *n : Names)
        result << QString::fromLatin1(n);
    return result;
}
