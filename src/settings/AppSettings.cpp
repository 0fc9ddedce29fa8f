#include "AppSettings.h"

#include <QLocale>

#include <cmath>

namespace {

QString storedText(const QVariant &value)
{
    // A value with commas reads back as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString plotKey(int plot)
{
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
    return AlarmSettings::load(m_settings, unreadKeys);
}

void AppSettings::setAlarms(const AlarmSettings &settings)
{
    settings.save(m_settings);
    m_settings.sync();
}

InstrumentSettings AppSettings::instruments()
{
    InstrumentSettings s;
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

PlotSettings AppSettings::plots()
{
    PlotSettings s;
    s.liveWindowMs = read(PlotSettings::LiveWindowMs).value_or(s.liveWindowMs);
    // Without a count the plots were never chosen and the lists alone mean nothing.
    if (const std::optional<qint64> count = read(PlotSettings::Count)) {
        PlotSettings::Layout layout;
        layout.count = int(*count);
        for (int p = 0; p < PlotSettings::MaxPlots; ++p)
            layout.series[std::size_t(p)] = m_settings.value(plotKey(p)).toStringList();
        s.layout = layout;
    }
    return s;
}

void AppSettings::setPlots(const PlotSettings &settings)
{
    write(PlotSettings::LiveWindowMs.name, settings.liveWindowMs);
    if (settings.layout) {
        write(PlotSettings::Count.name, settings.layout->count);
        for (int p = 0; p < PlotSettings::MaxPlots; ++p)
            m_settings.setValue(plotKey(p), settings.layout->series[std::size_t(p)]);
    }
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

std::optional<double> AppSettings::read(const NumberKey &key)
{
    const QString name = QLatin1String(key.name);
    if (!m_settings.contains(name))
        return std::nullopt;
    bool ok = false;
    const double value = m_settings.value(name).toString().toDouble(&ok);
    if (ok && std::isfinite(value) && value >= key.minimum && value <= key.maximum)
        return value;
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
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    report(key.name, key.fallback ? QStringLiteral("true") : QStringLiteral("false"));
    return key.fallback;
}

void AppSettings::report(const char *key, const QString &fallback)
{
    const QString name = QLatin1String(key);
    emit problemFound(QStringLiteral("настройка %1 не прочиталась («%2»), взято значение по умолчанию %3")
                          .arg(name, storedText(m_settings.value(name)), fallback));
}

void AppSettings::write(const char *key, const QVariant &value)
{
    m_settings.setValue(QLatin1String(key), value);
}
