#include "KmlWriter.h"

#include "FixedDecimal.h"
#include "IsoTime.h"
#include "XmlText.h"

namespace {

constexpr int CoordinateDecimals = 7;
constexpr int AltitudeDecimals = 2;

// "lon,lat[,alt]": KML puts longitude first.
void appendCoordinates(QByteArray &out, const TrackPoint &p)
{
    FixedDecimal::append(out, p.longitude, CoordinateDecimals);
    out.append(',');
    FixedDecimal::append(out, p.latitude, CoordinateDecimals);
    if (p.altitude) {
        out.append(',');
        FixedDecimal::append(out, *p.altitude, AltitudeDecimals);
    }
}

// A point without a height of its own stands on the ground rather than at
// sea level, where a reader puts a missing altitude under "absolute".
void appendPlacemark(QByteArray &out, const TrackPoint &p, const QString &name)
{
    out.append("    <Placemark>\n      <name>").append(XmlText::escaped(name)).append("</name>\n");
    out.append("      <TimeStamp><when>");
    IsoTime::append(out, p.utcMs);
    out.append("</when></TimeStamp>\n      <Point><altitudeMode>")
        .append(p.altitude ? "absolute" : "clampToGround")
        .append("</altitudeMode><coordinates>");
    appendCoordinates(out, p);
    out.append("</coordinates></Point>\n    </Placemark>\n");
}

// The stretches of the track with a fix. A fix regained comes before its
// altitude (the one the GPS sent with it was measured without a fix), so it
// is left out: any height given to it would be made up, and sea level draws a
// dive. A stretch needs two points to be drawn; one of a single fix is left
// to the placemarks.
std::vector<std::vector<TrackPoint>> stretches(const std::vector<TrackPoint> &points)
{
    std::vector<std::vector<TrackPoint>> result;
    for (const TrackPoint &p : points) {
        if (result.empty() || p.startsSegment)
            result.emplace_back();
        if (p.altitude)
            result.back().push_back(p);
    }
    std::erase_if(result, [](const std::vector<TrackPoint> &line) { return line.size() < 2; });
    return result;
}

// gx:Track holds its times first and its "lon lat alt" coordinates after, in the same order.
void appendTrack(QByteArray &out, const std::vector<TrackPoint> &track)
{
    out.append("        <gx:Track>\n");
    for (const TrackPoint &p : track) {
        out.append("          <when>");
        IsoTime::append(out, p.utcMs);
        out.append("</when>\n");
    }
    for (const TrackPoint &p : track) {
        out.append("          <gx:coord>");
        FixedDecimal::append(out, p.longitude, CoordinateDecimals);
        out.append(' ');
        FixedDecimal::append(out, p.latitude, CoordinateDecimals);
        out.append(' ');
        FixedDecimal::append(out, *p.altitude, AltitudeDecimals);
        out.append("</gx:coord>\n");
    }
    out.append("        </gx:Track>\n");
}

void appendTracks(QByteArray &out, const std::vector<TrackPoint> &points, const QByteArray &title)
{
    const std::vector<std::vector<TrackPoint>> tracks = stretches(points);
    if (tracks.empty())
        return;
    out.append("    <Placemark>\n      <name>").append(title).append("</name>\n");
    out.append("      <TimeSpan><begin>");
    IsoTime::append(out, tracks.front().front().utcMs);
    out.append("</begin><end>");
    IsoTime::append(out, tracks.back().back().utcMs);
    out.append("</end></TimeSpan>\n");
    // Not interpolated: a lost fix is a gap, not a straight line.
    out.append("      <gx:MultiTrack>\n        <altitudeMode>absolute</altitudeMode>\n"
               "        <gx:interpolate>0</gx:interpolate>\n");
    for (const std::vector<TrackPoint> &track : tracks)
        appendTrack(out, track);
    out.append("      </gx:MultiTrack>\n    </Placemark>\n");
}

} // namespace

QByteArray KmlWriter::document(const std::vector<TrackPoint> &points, const QString &name)
{
    const QByteArray title = XmlText::escaped(name);
    QByteArray out;
    out.reserve(qsizetype(points.size()) * 100 + 1024);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
               "  <Document>\n    <name>")
        .append(title)
        .append("</name>\n");
    if (!points.empty()) {
        appendPlacemark(out, points.front(), QStringLiteral("Старт"));
        appendPlacemark(out, points.back(), QStringLiteral("Финиш"));
        appendTracks(out, points, title);
    }
    out.append("  </Document>\n</kml>\n");
    return out;
}
