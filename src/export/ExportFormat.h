#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The kinds of file a recording is exported to.
class ExportFormat
{
public:
    enum Kind { Csv, Template, Gpx, Kml, Jsonl };

    // "csv", "template", "gpx", "kml", "jsonl".
    static QString name(Kind kind);
    static std::optional<Kind> fromName(const QString &name);
    // By the file's suffix; csv for any other.
    static Kind fromFileName(const QString &fileName);
    static QStringList names();
};
