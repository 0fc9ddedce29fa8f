#pragma once

#include <QObject>

class AlarmBar;
class AlarmMonitor;
class AlarmVoice;
class AlarmsPage;
class InstrumentsPage;
class WindowFrame;

// The alarms in the window: the bar above the pages, the readings coloured on
// the instruments page, the callouts, and the "Тревоги" page, which opens in
// a window of its own from the status bar so the page control keeps the pages
// it has always had. The monitor ticks along with the repaints.
class AlarmsFeature : public QObject
{
    Q_OBJECT
public:
    AlarmsFeature(WindowFrame &frame, InstrumentsPage &instruments, QObject *parent = nullptr);
    ~AlarmsFeature() override;

    AlarmMonitor &monitor() const { return *m_monitor; }
    AlarmsPage &page() const { return *m_page; }

private:
    void createPage();
    void createVoice();
    void showAlarms();

    WindowFrame &m_frame;
    InstrumentsPage &m_instruments;
    // A child of the window, but it unsubscribes from the session as it goes,
    // so it goes with this feature, before the session.
    AlarmMonitor *m_monitor = nullptr;
    AlarmsPage *m_page = nullptr;
    AlarmVoice *m_voice = nullptr;
    AlarmBar *m_bar = nullptr;
};
