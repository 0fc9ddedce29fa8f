/*
 * Turns export results into values a test can compare: files as bytes, csv lines as field lists,
 * GPX documents as points and xmllint's verdict as text. readGpx walks the document and hands
 * point elements to readPoint, which moves the same reader on to that element's end before it
 * returns. The helpers keep no state between calls, and a file that can't be opened comes back as
 * marker text.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

// Helpers the export tests share: reading files and splitting csv lines.
namespace ExportTestFiles {

// 2026-12-16 14:03:22 UTC
constexpr qint64 StartUtcMs = 1797429802000;

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// One csv line into its fields, quotes undone.
inline QStringList csvFields(const QString &line, QChar separator = u',')
{
    // The line a,"b ""c"", d" gives two fields: a, and b "c", d. An empty line gives one empty
    // field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // The doubled quote must be tested before the single one, or its first half would end
            // the quoted part.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                field += line[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No separator follows the last field, so it is added here; "a," gives "a" and an empty field.
    fields << field;
    return fields;
}

// A GPX file's waypoints and track segments.
struct Point
{
    double lat = 0;
    double lon = 0;
    std::optional<double> ele;
    qint64 utcMs = 0;
    QString name;
};

struct Gpx
{
    QList<Point> waypoints;
    QList<QList<Point>> segments;
};

inline Point readPoint(QXmlStreamReader &xml)
{
    Point p;
    p.lat = xml.attributes().value(QStringLiteral("lat")).toDouble();
    p.lon = xml.attributes().value(QStringLiteral("lon")).toDouble();
    const QString element = xml.name().toString();
    while (xml.readNextStartElement()) {
        // readElementText leaves the reader on the child's end tag, so the name() tests below
        // still see that child's name.
        const QString text = xml.readElementText();
        if (xml.name() == QLatin1String("ele"))
            p.ele = text.toDouble();
        else if (xml.name() == QLatin1String("time"))
            p.utcMs = QDateTime::fromString(text, Qt::ISODateWithMs).toMSecsSinceEpoch();
        else if (xml.name() == QLatin1String("name"))
            p.name = text;
    }
    return p;
}

inline Gpx readGpx(const QByteArray &bytes)
{
    Gpx gpx;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A trkpt goes into the newest segment, so its trkseg must have been met first.
        if (xml.name() == QLatin1String("wpt"))
            gpx.waypoints << readPoint(xml);
        else if (xml.name() == QLatin1String("trkseg"))
            gpx.segments << QList<Point>();
        else if (xml.name() == QLatin1String("trkpt"))
            gpx.segments.last() << readPoint(xml);
    }
    return gpx;
}

// xmllint's verdict on a file, "" when it passes; `schema` empty checks well-formedness only.
inline QString xmllint(const QString &path, const QString &schema = {})
{
    QStringList arguments{QStringLiteral("--noout")};
    if (!schema.isEmpty())
        arguments << QStringLiteral("--schema") << schema;
    arguments << path;
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), arguments);
    // False covers both a program that could not be started and one still running after 60
    // seconds.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not run: ") + lint.errorString();
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromUtf8(lint.readAllStandardError());
    return {};
}

} // namespace ExportTestFiles
