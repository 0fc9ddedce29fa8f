#pragma once

#include <QGroupBox>

#include <array>
#include <functional>

class ElidedLabel;
class FlightState;
class SenderConventions;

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
    // Row 0 is the sender's evidence.
    QString valueText(int row) const;

private:
    void showSender(const SenderConventions &sender);
    void showRow(int row, const QString &text, bool stale);

    const FlightState &m_flight;
    Clock m_now;
    QString m_evidence;
    std::array<ElidedLabel *, Rows> m_values{}; // none for the sender, shown in the title
};
