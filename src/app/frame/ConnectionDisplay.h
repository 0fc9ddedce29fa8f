#pragma once

#include <QObject>
#include <QTimer>

class MainWindowUi;
class QLabel;
class QMainWindow;
class RecordingIndicator;
class TelemetryPresenter;
class TelemetrySession;

// How the window shows the state of its source: the state label, the greyed
// values and "нет связи" of a lost port or of a radio link gone quiet on an
// open port, and the recording indicator of the
// status bar. It follows the session's signals; the replay and the port
// choice tell it when a new source begins.
class ConnectionDisplay : public QObject
{
    Q_OBJECT
public:
    ConnectionDisplay(QMainWindow &window, MainWindowUi &ui, TelemetrySession &session,
                      TelemetryPresenter &presenter, QObject *parent = nullptr);

    void showState(const QString &text);
    // A lost port leaves its last values on screen, greyed, with "нет связи".
    void showLost(bool lost);
    // The same for the radio link: the port is open, link frames came, and
    // none for as long as makes their values stale.
    void checkRadioLink();
    // A new source: nothing recorded yet, nothing lost.
    void sourceChanged();
    void refreshRecording();
    RecordingIndicator &recordingIndicator() const { return *m_recordingIndicator; }

signals:
    // Writing the output file has just stopped working; `text` says why.
    void recordingFailed(const QString &text);

private:
    void createNoLinkLabel();
    void applyLost(bool lost);

    MainWindowUi &m_ui;
    TelemetrySession &m_session;
    TelemetryPresenter &m_presenter;
    RecordingIndicator *m_recordingIndicator = nullptr;
    QLabel *m_noLinkLabel = nullptr;
    QTimer m_indicatorTimer;
    bool m_outputStarted = false;
    bool m_portLost = false;
    bool m_radioLost = false;
};
