#pragma once

#include "app/flightview/FlightTheme.h"
#include "app/flightview/FlightTile.h"

#include <QWidget>

#include <array>
#include <functional>

class AppSettings;
class FlightState;
class Quantity;
class QPushButton;
class QSpinBox;

// The "Полёт" page: the flight at arm's length, in large tiles that share
// the page: battery with its time left, height, speed, home, signal, flight
// mode, satellites and flight time. It redraws on its own timer, ten times a
// second and only while shown. The pack's capacity and reserve and the
// theme are kept in the settings, the capacity as the charge alarm's own;
// a click on a tile asks for its curves.
class FlightViewPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RedrawIntervalMs = 100;
    using Clock = std::function<qint64()>;

    enum class Tile { Battery, Height, Speed, Home, Signal, Mode, Satellites, FlightTime, Count };

    FlightViewPage(FlightState &flight, Clock now, AppSettings &stored, QWidget *parent = nullptr);

    // Where the signal bars mark their warnings: the signal alarms' thresholds.
    void setSignalMarks(double low, double critical);
    // What the timer does: shows the flight state as of the clock's now.
    void refresh();

    FlightTile &tile(Tile t) const { return *m_tiles[std::size_t(t)]; }
    bool isNight() const { return m_night; }
    void setNight(bool night);

signals:
    void plotRequested(const QStringList &seriesIds);

private:
    QWidget *buildControls();
    void addTile(Tile t, FlightTile *tile, int row, int column, int rowSpan = 1);
    void applyCapacity();
    void applyTheme();

    void showBattery(qint64 now);
    void showHeight(qint64 now);
    void showSpeed(qint64 now);
    void showHome(qint64 now);
    void showSignal(qint64 now);
    void showMode(qint64 now);
    void showSatellites(qint64 now);
    void showFlightTime(qint64 now);

    FlightTile::Look lookOf(const Quantity &q, qint64 now) const;
    FlightTile::Line lineOf(const Quantity &q, qint64 now, const QString &text) const;
    QString ageOf(const Quantity &q, qint64 now) const;
    QString doubtOf(const Quantity &q, int measure) const;

    FlightState &m_flight;
    Clock m_now;
    AppSettings &m_stored;
    std::array<FlightTile *, std::size_t(Tile::Count)> m_tiles{};
    QSpinBox *m_capacity = nullptr;
    QSpinBox *m_reserve = nullptr;
    QPushButton *m_themeButton = nullptr;
    double m_signalLow = 45;
    double m_signalCritical = 42;
    bool m_night = false;
};
