/*
 * Builds a whole KML document in memory: a placemark for the first point, one for the last, and
 * one for the track. lines() splits the points into stretches, and appendTrack() writes these as
 * one line or a group of lines. appendPlacemark() escapes the name it gets, while appendTrack()
 * expects a title already escaped by document(). Without points just the title is written.
 */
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

void appendPlacemark(QByteArray &out, const TrackPoint &p, const QString &name)
{
    out.append("    <Placemark>\n      <name>").append(XmlText::escaped(name)).append("</name>\n");
    out.append("      <TimeStamp><when>");
    IsoTime::append(out, p.utcMs);
    // Absolute altitude is measured from sea level; by default KML clamps a point to the ground
    // and ignores its height.
    out.append("</when></TimeStamp>\n      <Point><altitudeMode>absolute</altitudeMode><coordinates>");
    appendCoordinates(out, p);
    out.append("</coordinates></Point>\n    </Placemark>\n");
}

// A line needs two points; a stretch of one fix is left to the placemarks.
std::vector<std::vector<TrackPoint>> lines(const std::vector<TrackPoint> &points)
{
    std::vector<std::vector<TrackPoint>> result;
    for (const TrackPoint &p : points) {
        // The first point opens a stretch even when it is not marked, as back() needs one to
        // exist.
        if (result.empty() || p.startsSegment)
            result.emplace_back();
        result.back().push_back(p);
    }
    // Stretches of 3, 1 and 4 points leave two lines, of 3 and 4.
    std::erase_if(result, [](const std::vector<TrackPoint> &line) { return line.size() < 2; });
    return result;
}

void appendLine(QByteArray &out, const std::vector<TrackPoint> &line, const char *indent)
{
    out.append(indent).append("<LineString><altitudeMode>absolute</altitudeMode><coordinates>\n");
    for (const TrackPoint &p : line) {
        out.append(indent).append("  ");
        appendCoordinates(out, p);
        out.append('\n');
    }
    out.append(indent).append("</coordinates></LineString>\n");
}

void appendTrack(QByteArray &out, const std::vector<TrackPoint> &points, const QByteArray &title)
{
    const std::vector<std::vector<TrackPoint>> stretches = lines(points);
    // With no line to draw the track's placemark is left out; the start and finish are already
    // written.
    if (stretches.empty())
        return;
    out.append("    <Placemark>\n      <name>").append(title).append("</name>\n");
    out.append("      <TimeSpan><begin>");
    // The span runs over all the points, including those whose stretch was too short for a line.
    IsoTime::append(out, points.front().utcMs);
    out.append("</begin><end>");
    IsoTime::append(out, points.back().utcMs);
    out.append("</end></TimeSpan>\n");
    // A placemark holds a single geometry, so several lines need a MultiGeometry around them;
    // joining them instead would draw a path across the gaps.
    if (stretches.size() == 1) {
        appendLine(out, stretches.front(), "      ");
    } else {
        out.append("      <MultiGeometry>\n");
        for (const std::vector<TrackPoint> &line : stretches)
            appendLine(out, line, "        ");
        out.append("      </MultiGeometry>\n");
    }
    out.append("    </Placemark>\n");
}

} // namespace

QByteArray KmlWriter::document(const std::vector<TrackPoint> &points, const QString &name)
{
    const QByteArray title = XmlText::escaped(name);
    QByteArray out;
    // With two-digit degrees and an altitude such as 150.00, a point takes 37 bytes in a single
    // line and 39 in a group, where the indent is deeper.
    out.reserve(qsizetype(points.size()) * 40 + 1024);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n  <Document>\n    <name>")
        .append(title)
        .append("</name>\n");
    if (!points.empty()) {
        appendPlacemark(out, points.front(), QStringLiteral("Старт"));
        appendPlacemark(out, points.back(), QStringLiteral("Финиш"));
        appendTrack(out, points, title);
    }
    out.append("  </Document>\n</kml>\n");
    return out;
}
