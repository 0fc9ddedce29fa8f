#pragma once

#include <QGroupBox>

#include <array>
#include <functional>

class FlightState;
class QLabel;

// What only a flight controller sends, for the "Приборы" page: the sender
// and on what evidence, the flight mode in words, armed, satellites, fix,
// DOP, home and uptime. Shown only while the sender is a controller, so a
// FrSky sensors' page stays as it was; a stale value is grey.
class ControllerPanel : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int Rows = 11;
    using Clock = std::function<qint64()>;

    ControllerPanel(const FlightState &flight, Clock now, QWidget *parent = nullptr);

    void refresh();
    QString valueText(int row) const;

private:
    void showRow(int row, const QString &text, bool stale);

    const FlightState &m_flight;
    Clock m_now;
    std::array<QLabel *, Rows> m_values{};
};
