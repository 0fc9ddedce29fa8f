#pragma once

#include "app/ports/PortTrouble.h"

#include <QLabel>
#include <QTimer>

class TelemetrySession;

// Across the top of the packet view on "Настройки", in large type: why the
// chosen port gives no data and what to do about it. The state label beside
// it keeps its own words; this line is hidden while data comes.
class PortTroubleLine : public QLabel
{
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 250;

    // Lies over `view`, the page's packet view.
    PortTroubleLine(TelemetrySession &session, QWidget &view, PortTrouble trouble = PortTrouble());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stateChanged(const QString &state);
    void checkSilence();
    void say(const QString &text);
    void place();

    TelemetrySession &m_session;
    QWidget &m_view;
    PortTrouble m_trouble;
    QTimer m_silenceCheck;
};
