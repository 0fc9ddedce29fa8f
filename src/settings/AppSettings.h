#pragma once

#include "BatterySettings.h"
#include "CaptureSettings.h"
#include "FlightViewSettings.h"
#include "InstrumentSettings.h"
#include "MapSettings.h"
#include "PackCapacitySettings.h"
#include "PlotSettings.h"
#include "alarms/AlarmSettings.h"
#include "flight/Sender.h"

#include <QObject>
#include <QSettings>

#include <optional>

// The program's settings and the one owner of their file. A group is read
// whole and typed: a stored value that does not read gives its default, and
// problemFound names the key and what was there, for the pilot to see. What
// is set reaches the file at once, so a crash loses nothing chosen.
class AppSettings : public QObject
{
    Q_OBJECT
public:
    // The pilot's own file, where the program has always kept it.
    explicit AppSettings(QObject *parent = nullptr);
    // A file of its own, in INI format: tests keep one in a temporary folder.
    explicit AppSettings(const QString &iniFile, QObject *parent = nullptr);

    QString fileName() const { return m_settings.fileName(); }

    // The alarms' keys that did not read go to `unreadKeys`, not to
    // problemFound: the alarms page names them in its journal.
    AlarmSettings alarms(QStringList *unreadKeys = nullptr);
    void setAlarms(const AlarmSettings &settings);

    InstrumentSettings instruments();
    void setInstruments(const InstrumentSettings &settings);

    BatterySettings battery();
    void setBattery(const BatterySettings &settings);

    // The capacity in both is the one the alarms keep: set through either,
    // it is the other's too, and packCapacityChanged says so.
    PackCapacitySettings packCapacity();
    void setPackCapacity(const PackCapacitySettings &settings);

    FlightViewSettings flightView();
    void setFlightView(const FlightViewSettings &settings);

    PlotSettings plots();
    // The span always, the plots once the user has chosen them.
    void setPlots(const PlotSettings &settings);

    // "Отправитель телеметрии": auto unless a sender's key is stored.
    Sender sender();
    void setSender(Sender sender);
    MapSettings map();
    void setMap(const MapSettings &settings);

    bool captureEnabled();
    void setCaptureEnabled(bool on);

signals:
    void problemFound(const QString &line);
    // Another capacity set, through setAlarms() or setPackCapacity().
    void packCapacityChanged(double capacityMah);

private:
    // The pack's capacity as stored: only packCapacity() names a former key
    // that does not read; the alarms' own is the alarms page's to name.
    double storedCapacityMah(bool reported);
    // Takes the former key out and tells of a capacity unlike `before`.
    void capacityWritten(double before, double now);
    // Nothing for an absent key; the fallback, reported unless told not to,
    // for one that does not read.
    std::optional<double> read(const NumberKey &key, bool reported = true);
    std::optional<qint64> read(const WholeKey &key);
    std::optional<bool> read(const BoolKey &key);
    std::optional<QString> read(const TextKey &key);
    void report(const char *key, const QString &fallback);
    void write(const char *key, const QVariant &value);

    QSettings m_settings;
};
