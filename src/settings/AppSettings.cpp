/*
 * Turns the settings file into typed groups and back through one QSettings object. A getter starts
 * from its group's defaults and overlays what the read() overloads return: nothing for an absent
 * key, the stored value if it passes the key's checks, otherwise the key's fallback, as a rule
 * told through report(). The pack's capacity is shared by two groups, so both fetch it through
 * storedCapacityMah() and finish a change in capacityWritten(). Lists and the label array go to
 * QSettings directly, outside the typed keys.
 */
#include "AppSettings.h"

#include "SenderSettings.h"
#include "base/PrintableText.h"

#include <QLocale>

#include <cmath>

namespace {

// toString() on a list of several items gives an empty string, so the pieces are joined again; an
// unquoted "a,b" comes out as "a, b".
QString storedText(const QVariant &value)
{
    // A value with commas reads back as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString plotKey(int plot)
{
    // Plots count from 0 in the code and from 1 in the file: plot 0 is kept under plots/plot1.
    return QStringLiteral("plots/plot%1").arg(plot + 1);
}

} // namespace

AppSettings::AppSettings(QObject *parent)
    : QObject(parent), m_settings(QStringLiteral("dtelemetry"), QStringLiteral("dtelemetry"))
{
}

AppSettings::AppSettings(const QString &iniFile, QObject *parent)
    : QObject(parent), m_settings(iniFile, QSettings::IniFormat)
{
}

AlarmSettings AppSettings::alarms(QStringList *unreadKeys)
{
    AlarmSettings s = AlarmSettings::load(m_settings, unreadKeys);
    // Replaces whatever load() gave, because storedCapacityMah() also looks at the former key
    // while the alarms' own is absent.
    s.capacityMah = storedCapacityMah(false);
    return s;
}

void AppSettings::setAlarms(const AlarmSettings &settings)
{
    // Read before save(), which may overwrite the capacity that capacityWritten() has to compare
    // with.
    const double before = storedCapacityMah(false);
    settings.save(m_settings);
    capacityWritten(before, settings.capacityMah);
}

InstrumentSettings AppSettings::instruments()
{
    InstrumentSettings s;
    // value_or() covers only an absent key; for a value that does not read, read() has already
    // returned the key's fallback.
    s.a1Ratio = read(InstrumentSettings::A1Ratio).value_or(s.a1Ratio);
    s.a2Ratio = read(InstrumentSettings::A2Ratio).value_or(s.a2Ratio);
    s.rpmMultiplier = read(InstrumentSettings::RpmMultiplier).value_or(s.rpmMultiplier);
    return s;
}

void AppSettings::setInstruments(const InstrumentSettings &settings)
{
    write(InstrumentSettings::A1Ratio.name, settings.a1Ratio);
    write(InstrumentSettings::A2Ratio.name, settings.a2Ratio);
    write(InstrumentSettings::RpmMultiplier.name, settings.rpmMultiplier);
    // One sync() after the last key puts the whole group in the file together.
    m_settings.sync();
}

BatterySettings AppSettings::battery()
{
    BatterySettings s;
    s.cellCount = int(read(BatterySettings::CellCount).value_or(s.cellCount));
    s.chemistry = int(read(BatterySettings::Chemistry).value_or(s.chemistry));
    return s;
}

void AppSettings::setBattery(const BatterySettings &settings)
{
    write(BatterySettings::CellCount.name, settings.cellCount);
    write(BatterySettings::Chemistry.name, settings.chemistry);
    m_settings.sync();
}

PackCapacitySettings AppSettings::packCapacity()
{
    PackCapacitySettings s;
    s.capacityMah = storedCapacityMah(true);
    s.reservePercent = read(PackCapacitySettings::ReservePercent).value_or(s.reservePercent);
    return s;
}

void AppSettings::setPackCapacity(const PackCapacitySettings &settings)
{
    const double before = storedCapacityMah(false);
    // Written under the alarms' key, so alarms() finds the same capacity.
    write(AlarmSettings::CapacityKey, settings.capacityMah);
    write(PackCapacitySettings::ReservePercent.name, settings.reservePercent);
    capacityWritten(before, settings.capacityMah);
}

// A present alarms' key decides alone: if its value does not read, the result is the default, even
// when the former key holds a usable number.
double AppSettings::storedCapacityMah(bool reported)
{
    if (m_settings.contains(QLatin1String(AlarmSettings::CapacityKey)))
        return AlarmSettings::loadCapacity(m_settings).value_or(AlarmSettings::DefaultCapacityMah);
    return read(PackCapacitySettings::FormerCapacityMah, reported)
        .value_or(AlarmSettings::DefaultCapacityMah);
}

// `before` must be read before this call, since the former key removed here may be where it came
// from. It is the capacity in effect, default included, so storing the default for the first time
// emits nothing, while 2200 to 1800 does. The signal follows the sync, so a directly connected
// slot that reads the settings finds the new value.
void AppSettings::capacityWritten(double before, double now)
{
    m_settings.remove(QLatin1String(PackCapacitySettings::FormerCapacityMah.name));
    m_settings.sync();
    if (now != before)
        emit packCapacityChanged(now);
}

FlightViewSettings AppSettings::flightView()
{
    FlightViewSettings s;
    s.night = read(FlightViewSettings::Night).value_or(s.night);
    return s;
}

void AppSettings::setFlightView(const FlightViewSettings &settings)
{
    write(FlightViewSettings::Night.name, settings.night);
    m_settings.sync();
}

PlotSettings AppSettings::plots()
{
    PlotSettings s;
    s.liveWindowMs = read(PlotSettings::LiveWindowMs).value_or(s.liveWindowMs);
    // Without a count the plots were never chosen and the lists alone mean nothing.
    if (const std::optional<qint64> count = read(PlotSettings::Count)) {
        // A count that is present but does not read still makes a layout, with the fallback of one
        // plot.
        PlotSettings::Layout layout;
        layout.count = int(*count);
        // Every list is read whatever the count: with a count of 2, the series of plots 3 and 4
        // are still loaded, and so survive the next setPlots().
        for (int p = 0; p < PlotSettings::MaxPlots; ++p)
            layout.series[std::size_t(p)] = m_settings.value(plotKey(p)).toStringList();
        s.layout = layout;
    }
    return s;
}

void AppSettings::setPlots(const PlotSettings &settings)
{
    write(PlotSettings::LiveWindowMs.name, settings.liveWindowMs);
    // Without a layout the stored count and lists stay as they are; passing none does not undo an
    // earlier choice.
    if (settings.layout) {
        write(PlotSettings::Count.name, settings.layout->count);
        for (int p = 0; p < PlotSettings::MaxPlots; ++p)
            m_settings.setValue(plotKey(p), settings.layout->series[std::size_t(p)]);
    }
    m_settings.sync();
}

Sender AppSettings::sender()
{
    const QString name = QLatin1String(SenderSettings::Key);
    if (!m_settings.contains(name))
        return Sender::Auto;
    if (const std::optional<Sender> sender = SenderNames::fromKey(m_settings.value(name).toString()))
        return *sender;
    // Only a stored key that names no sender is reported; an absent one returned Auto quietly
    // above.
    report(SenderSettings::Key, QLatin1String(SenderNames::key(Sender::Auto)));
    return Sender::Auto;
}

void AppSettings::setSender(Sender sender)
{
    write(SenderSettings::Key, QLatin1String(SenderNames::key(sender)));
}

MapSettings AppSettings::map()
{
    MapSettings s;
    // The key's range, 0 to 2, keeps the cast within Source's enumerators.
    s.source = MapSettings::Source(read(MapSettings::SourceKey).value_or(qint64(s.source)));
    s.urlTemplate = read(MapSettings::UrlTemplate).value_or(s.urlTemplate);
    const QStringList more = m_settings.value(QLatin1String(MapSettings::MoreTemplates)).toStringList();
    for (const QString &text : more)
        if (MapTemplates::isValid(text))
            s.moreTemplates << text;
    // A shorter list means some template was refused; one report covers them all and names those
    // kept as the value taken.
    if (s.moreTemplates.size() != more.size())
        report(MapSettings::MoreTemplates, s.moreTemplates.join(QStringLiteral(", ")));
    // Needs moreTemplates filled first: a label whose url is not among the kept templates is
    // dropped.
    const int labels = m_settings.beginReadArray(QLatin1String(MapSettings::TemplateLabels));
    for (int i = 0; i < labels; ++i) {
        m_settings.setArrayIndex(i);
        const QString url = m_settings.value(QStringLiteral("url")).toString();
        if (s.moreTemplates.contains(url))
            s.labels.insert(url, {storedText(m_settings.value(QStringLiteral("name"))),
                                  storedText(m_settings.value(QStringLiteral("attribution")))});
    }
    // Leaves the array's group; without this the keys below would be looked up inside it.
    m_settings.endArray();
    s.mbtilesFile = read(MapSettings::MbTilesFile).value_or(s.mbtilesFile);
    s.pilotGps = read(MapSettings::PilotGps).value_or(s.pilotGps);
    s.colouring = MapSettings::Colouring(read(MapSettings::ColouringKey).value_or(qint64(s.colouring)));
    s.zoom = int(read(MapSettings::Zoom).value_or(s.zoom));
    s.follow = read(MapSettings::Follow).value_or(s.follow);
    s.rings = read(MapSettings::Rings).value_or(s.rings);
    return s;
}

void AppSettings::setMap(const MapSettings &settings)
{
    // Stored as the enumerator's number, so renumbering Source would change what existing files
    // mean.
    write(MapSettings::SourceKey.name, int(settings.source));
    write(MapSettings::UrlTemplate.name, settings.urlTemplate);
    m_settings.setValue(QLatin1String(MapSettings::MoreTemplates), settings.moreTemplates);
    // The old array goes first: writing one label over three would leave the entries of the other
    // two in the file.
    m_settings.remove(QLatin1String(MapSettings::TemplateLabels));
    if (!settings.labels.isEmpty()) {
        m_settings.beginWriteArray(QLatin1String(MapSettings::TemplateLabels));
        int i = 0;
        for (auto label = settings.labels.cbegin(); label != settings.labels.cend(); ++label) {
            m_settings.setArrayIndex(i++);
            m_settings.setValue(QStringLiteral("url"), label.key());
            m_settings.setValue(QStringLiteral("name"), label->name);
            m_settings.setValue(QStringLiteral("attribution"), label->attribution);
        }
        m_settings.endArray();
    }
    write(MapSettings::MbTilesFile.name, settings.mbtilesFile);
    write(MapSettings::PilotGps.name, settings.pilotGps);
    write(MapSettings::ColouringKey.name, int(settings.colouring));
    write(MapSettings::Zoom.name, settings.zoom);
    write(MapSettings::Follow.name, settings.follow);
    write(MapSettings::Rings.name, settings.rings);
    m_settings.sync();
}

bool AppSettings::captureEnabled()
{
    return read(CaptureSettings::Enabled).value_or(CaptureSettings::Enabled.fallback);
}

void AppSettings::setCaptureEnabled(bool on)
{
    write(CaptureSettings::Enabled.name, on);
    m_settings.sync();
}

std::optional<double> AppSettings::read(const NumberKey &key, bool reported)
{
    const QString name = QLatin1String(key.name);
    if (!m_settings.contains(name))
        return std::nullopt;
    bool ok = false;
    // Parsed as in the C locale, so "1.5" reads on any system.
    const double value = m_settings.value(name).toString().toDouble(&ok);
    if (ok && std::isfinite(value) && value >= key.minimum && value <= key.maximum &&
        (!key.allowed || key.allowed(value)))
        return value;
    if (reported)
        report(key.name, QLocale::c().toString(key.fallback));
    return key.fallback;
}

std::optional<qint64> AppSettings::read(const WholeKey &key)
{
    const QString name = QLatin1String(key.name);
    if (!m_settings.contains(name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = m_settings.value(name).toString().toLongLong(&ok);
    // A live window of 120000 ms is within 0 to 900000 but is not an offered span, so it gives
    // 300000.
    if (ok && value >= key.minimum && value <= key.maximum && (!key.allowed || key.allowed(value)))
        return value;
    report(key.name, QString::number(key.fallback));
    return key.fallback;
}

std::optional<bool> AppSettings::read(const BoolKey &key)
{
    const QString name = QLatin1String(key.name);
    if (!m_settings.contains(name))
        return std::nullopt;
    const QString text = m_settings.value(name).toString();
    // Only these two lower-case words are taken; "1" or "TRUE" is reported. A bool just set turns
    // into the same words through toString().
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    report(key.name, key.fallback ? QStringLiteral("true") : QStringLiteral("false"));
    return key.fallback;
}

std::optional<QString> AppSettings::read(const TextKey &key)
{
    const QString name = QLatin1String(key.name);
    if (!m_settings.contains(name))
        return std::nullopt;
    const QString text = m_settings.value(name).toString();
    if (!key.valid || key.valid(text))
        return text;
    report(key.name, QLatin1String(key.fallback));
    return QString::fromLatin1(key.fallback);
}

void AppSettings::report(const char *key, const QString &fallback)
{
    const QString name = QLatin1String(key);
    // All three texts go into one arg() call, so a "%3" inside the stored value is not taken for a
    // placeholder.
    emit problemFound(QStringLiteral("настройка %1 не прочиталась («%2»), взято значение по умолчанию %3")
                          .arg(name, PrintableText::escaped(storedText(m_settings.value(name))), fallback));
}

void AppSettings::write(const char *key, const QVariant &value)
{
    // The next read() sees the value at once, before any sync().
    m_settings.setValue(QLatin1String(key), value);
}
