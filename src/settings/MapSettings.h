#pragma once

#include "SettingsKeys.h"

#include <QMap>
#include <QStringList>

namespace MapTemplates {

// An XYZ URL template over http or https with all of {z}, {x} and {y}.
inline bool isValid(const QString &text)
{
    return (text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"))) &&
           text.contains(QLatin1String("{z}")) && text.contains(QLatin1String("{x}")) &&
           text.contains(QLatin1String("{y}"));
}

// The laptop's GPS: empty (none), NMEA from "serial:DEVICE" or "socket://HOST:PORT",
// or "source:NAME", another of Qt Positioning's sources.
inline bool isPilotGps(const QString &text)
{
    return text.isEmpty() || text.startsWith(QLatin1String("serial:")) || text.startsWith(QLatin1String("socket://")) ||
           (text.startsWith(QLatin1String("source:")) && text.size() > 7);
}

} // namespace MapTemplates

// What the pilot calls a template and the credit its tiles must carry.
struct TemplateLabel
{
    QString name;
    QString attribution;
    friend bool operator==(const TemplateLabel &, const TemplateLabel &) = default;
};

// The map page's choices: where tiles come from, how the track is coloured,
// the zoom and whether the map follows the model.
struct MapSettings
{
    enum class Source { Online = 0, MbTiles = 1, None = 2 };
    enum class Colouring { Height = 0, Signal = 1 };

    static constexpr WholeKey SourceKey{"map/source", 0, 0, 2};
    static constexpr TextKey UrlTemplate{"map/urlTemplate", "https://tile.openstreetmap.org/{z}/{x}/{y}.png",
                                         &MapTemplates::isValid};
    static constexpr TextKey MbTilesFile{"map/mbtilesFile", ""};
    static constexpr TextKey PilotGps{"map/pilotGps", "", &MapTemplates::isPilotGps};
    static constexpr WholeKey ColouringKey{"map/colouring", 0, 0, 1};
    static constexpr WholeKey Zoom{"map/zoom", 16, 1, 19};
    static constexpr BoolKey Follow{"map/follow", true};
    static constexpr BoolKey Rings{"map/rings", true};
    // Templates the pilot added besides the default, each valid.
    static constexpr const char *MoreTemplates = "map/moreTemplates";
    // An array of url, name and attribution, for templates among the above.
    static constexpr const char *TemplateLabels = "map/templateLabels";

    Source source = Source(SourceKey.fallback);
    QString urlTemplate = QLatin1String(UrlTemplate.fallback);
    QStringList moreTemplates;
    // By template; one without a label is shown by its address.
    QMap<QString, TemplateLabel> labels;
    QString mbtilesFile;
    QString pilotGps;
    Colouring colouring = Colouring(ColouringKey.fallback);
    int zoom = int(Zoom.fallback);
    bool follow = Follow.fallback;
    bool rings = Rings.fallback;
};
