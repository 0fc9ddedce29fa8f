/*
 * Builds a whole GPX document in memory, appending to one byte array. document() escapes the names
 * and hands them on as ready bytes, so appendPoint() and appendTrack() insert them unchanged and
 * must not be given raw text. Without points the result still is a complete document, with a title
 * but no time, waypoints or track.
 */
#include "GpxWriter.h"

#include "FixedDecimal.h"
#include "IsoTime.h"
#include "XmlText.h"

namespace {

// 1e-7 degrees is about a centimetre, finer than the hub's 1e-4 minutes.
constexpr int CoordinateDecimals = 7;
constexpr int AltitudeDecimals = 2;

void appendPoint(QByteArray &out, const char *element, const TrackPoint &p, const QByteArray &name,
                 const char *indent)
{
    out.append(indent).append('<').append(element).append(" lat=\"");
    FixedDecimal::append(out, p.latitude, CoordinateDecimals);
    out.append("\" lon=\"");
    FixedDecimal::append(out, p.longitude, CoordinateDecimals);
    out.append("\">");
    // An unknown altitude is left out and not written as zero. The schema fixes the order of these
    // elements: ele, time, name.
    if (p.altitude) {
        out.append("<ele>");
        FixedDecimal::append(out, *p.altitude, AltitudeDecimals);
        out.append("</ele>");
    }
    out.append("<time>");
    IsoTime::append(out, p.utcMs);
    out.append("</time>");
    // Track points pass an empty name and so get no element for it.
    if (!name.isEmpty())
        out.append("<name>").append(name).append("</name>");
    out.append("</").append(element).append(">\n");
}

void appendTrack(QByteArray &out, const std::vector<TrackPoint> &points, const QByteArray &name)
{
    out.append("  <trk>\n    <name>").append(name).append("</name>\n    <trkseg>\n");
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first segment is already open, so a mark on the first point must not open another
        // and leave an empty one behind. Five points marked at 0 and 3 give segments of three and
        // two.
        if (i > 0 && points[i].startsSegment)
            out.append("    </trkseg>\n    <trkseg>\n");
        appendPoint(out, "trkpt", points[i], {}, "      ");
    }
    out.append("    </trkseg>\n  </trk>\n");
}

} // namespace

QByteArray GpxWriter::document(const std::vector<TrackPoint> &points, const QString &name)
{
    const QByteArray title = XmlText::escaped(name);
    QByteArray out;
    // A track point with two-digit degrees and an altitude such as 150.00 takes 110 bytes; longer
    // ones just make the array grow.
    out.reserve(qsizetype(points.size()) * 110 + 1024);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"dtelemetry\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
               "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n");
    out.append("  <metadata><name>").append(title).append("</name>");
    if (!points.empty()) {
        out.append("<time>");
        IsoTime::append(out, points.front().utcMs);
        out.append("</time>");
    }
    out.append("</metadata>\n");
    if (!points.empty()) {
        appendPoint(out, "wpt", points.front(), XmlText::escaped(QStringLiteral("Старт")), "  ");
        appendPoint(out, "wpt", points.back(), XmlText::escaped(QStringLiteral("Финиш")), "  ");
        appendTrack(out, points, title);
    }
    out.append("</gpx>\n");
    return out;
}
