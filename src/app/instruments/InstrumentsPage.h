#pragma once

#include "app/instruments/ReadingRow.h"
#include "flight/FlightState.h"

#include <QDateTime>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class FontScaler;
class QHBoxLayout;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SteadyLabel;

// The "Приборы" page: what a pilot needs at a glance, read from the
// session's FlightState: battery, position and home, altitude and speed,
// link, sensors and the flight's summary. Every value shows its age, a stale
// one is grey, every one is grey while the link is lost, a doubtful one has
// its own colour and a "?", and a lost link is named in large red letters. It redraws on its
// own timer, at most ten times a second and only while shown, never per frame.
class InstrumentsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RedrawIntervalMs = 100;
    static constexpr int SummaryRows = 8;
    // The page at the window's default size; larger, the type grows with it.
    static constexpr QSize DefaultSize{825, 436};
    using Clock = std::function<qint64()>;
    using WallClock = std::function<QDateTime()>;
    // Asks the pilot `question`; true: go ahead.
    using Confirm = std::function<bool(const QString &question)>;

    // The readings, each a row of its group.
    enum class Reading {
        BatteryVoltage,
        Current,
        Charge,
        LowestCell,
        CellSum,
        CellCount,
        Latitude,
        Longitude,
        DistanceToHome,
        BearingFromHome,
        AltitudeAboveHome,
        RelativeAltitude,
        BaroAltitude,
        VerticalSpeed,
        GpsAltitude,
        GroundSpeed,
        Course,
        UplinkRssi,
        DownlinkRssi,
        A1Volts,
        A1Raw,
        A2Volts,
        A2Raw,
        LinkRate,
        Temperature1,
        Temperature2,
        Rpm,
        Fuel,
        AccelX,
        AccelY,
        AccelZ,
        Count
    };

    // `now` reads the clock the core stamps its frames with. The A1/A2
    // ratios, the RPM multiplier and the pack are read from `stored`, given
    // to `flight` and kept in `stored` as they change.
    InstrumentsPage(FlightState &flight, Clock now, AppSettings &stored, QWidget *parent = nullptr);
    ~InstrumentsPage() override;

    // The time of day the lost-link banner names; the system's by default.
    void setWallClock(WallClock wallClock) { m_wallClock = std::move(wallClock); }
    // Asked before home moves during a flight; without one it moves at once.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // A panel of its own, at the foot of the column with most room left.
    void addPanel(QWidget *panel);
    // What the timer does: shows the flight state as of the clock's now.
    void refresh();

    const ReadingRow &reading(Reading r) const { return *m_rows[std::size_t(r)]; }
    // The value turns its alarm's colour while the alarm is on (invalid: off).
    void setAlarmColour(Reading r, const QColor &colour) { row(r).setAlarmColour(colour); }
    // While its alarm is on, a reading is written as the alarm bar writes it,
    // so the two never differ by a rounding; none: as the catalog rounds it.
    using ValueFormat = std::function<QString(double value)>;
    void setAlarmFormat(Reading r, ValueFormat format);

    // How much larger than at the default size the type is drawn.
    double fontFactor() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildContent();
    QHBoxLayout *buildActions(QWidget &settingsGroup);
    QGroupBox *buildGroup(const QString &title, const char *name, std::initializer_list<Reading> readings,
                          QGridLayout **grid = nullptr);
    QGroupBox *buildBattery();
    QGroupBox *buildPosition();
    QGroupBox *buildSummary();
    QGroupBox *buildSettings();
    void moveHomeHere();
    void putHomeBack();
    void loadSettings();
    void wireSettings();
    void applySettings();
    void applyBattery();

    ReadingRow &row(Reading r) { return *m_rows[std::size_t(r)]; }
    QString quantityText(Reading r, FlightState::Measure measure, double value) const;
    void showQuantity(Reading r, const Quantity &q, const QString &text, qint64 now,
                      const QString &doubt = QString());
    void showCells(qint64 now);
    void showQuantities(qint64 now);
    void showBattery(qint64 now);
    void showPosition();
    void showLink(qint64 now);
    void showBanner(qint64 now);
    void showSummary();

    FlightState &m_flight;
    Clock m_now;
    AppSettings &m_stored;
    WallClock m_wallClock;
    std::array<std::unique_ptr<ReadingRow>, std::size_t(Reading::Count)> m_rows;
    std::array<ValueFormat, std::size_t(Reading::Count)> m_alarmFormats;
    QLabel *m_banner = nullptr;
    std::array<QVBoxLayout *, 3> m_columns{};
    std::unique_ptr<FontScaler> m_fontScaler;
    QLabel *m_cells = nullptr;
    std::array<SteadyLabel *, SummaryRows> m_summaryValues{};
    QPushButton *m_homeButton = nullptr;
    QPushButton *m_copyPositionButton = nullptr;
    QPushButton *m_copySummaryButton = nullptr;
    QPushButton *m_undoHomeButton = nullptr;
    Confirm m_confirm;
    std::optional<FlightState::HomeMark> m_homeBeforeMove;
    QDoubleSpinBox *m_a1Ratio = nullptr;
    QDoubleSpinBox *m_a2Ratio = nullptr;
    QDoubleSpinBox *m_rpmMultiplier = nullptr;
    QComboBox *m_cellCount = nullptr;
    QComboBox *m_chemistry = nullptr;
    int m_bannerState = -1;
    qint64 m_lostLinkMs = -1;
    bool m_cellsStale = false;
    bool m_cellsDoubtful = false;
    // The link was there and its values are stale: every value is as old.
    bool m_linkGone = false;
};
