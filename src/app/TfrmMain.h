#pragma once

#include "BatchedTextSink.h"
#include "decode/LinkStatus.h"
#include "ErrorBox.h"
#include "MainWindowUi.h"
#include "OpenFileChooser.h"
#include "SaveFileChooser.h"
#include "core/TelemetryView.h"
#include "session/TelemetrySession.h"

#include <QMainWindow>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <optional>
#include <climits>
#include <memory>

class InstrumentsPage;
class QCheckBox;
class QSettings;
class QLineEdit;

// The program's one window: it composes the pages and wires them to the
// telemetry session. It shows what the session reports and turns the user's
// actions into calls on it; bytes never pass through it.
class TfrmMain : public QMainWindow, public TelemetryView
{
    Q_OBJECT

public:
    // The chooser answers the two save dialogs and the error box the two
    // error paths; tests pass their own.
    explicit TfrmMain(std::unique_ptr<SaveFileChooser> chooser = {}, std::unique_ptr<ErrorBox> errors = {},
                      QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The dialog that opens a recording; tests pass their own.
    void setOpenFileChooser(std::unique_ptr<OpenFileChooser> opener) { m_opener = std::move(opener); }

    TelemetrySession &session() { return *m_session; }
    TelemetryCore &core() { return m_session->core(); }
    // Hands what the decoder has reported since the last repaint to the
    // widgets: memos, table, bars, live edits and the hub count. Runs on a
    // short timer; tests call it to look at once.
    void flushViews();
    // Extra ports offered after the detected ones (a simulator's link, say).
    void offerPort(const QString &path);
    // Offers the port and chooses it, as if the user had picked it in the list.
    void choosePort(const QString &path);
    void refreshPortList();

    // TelemetryView
    void AddLogLine(const QString &text) override;
    void appendStreamText(QLatin1StringView text) override;
    void showLinkStatus(const LinkStatus &status) override;
    void appendPacketDumpLine(const QString &line) override;
    void showLiveValues(const LiveValues::Texts &texts) override;
    void showHubFrameCount(int count) override;

    // Handlers
    void FormCreate();
    void mLOGDblClick();
    void cmbComPortChange(const QString &text);
    void butSelectFileClick();
    void sgTelemetryDataDblClick();
    void templateBoxClick(QCheckBox *box, QLineEdit *tagEdit);
    void openRecordingClick();
    void exportClick();

signals:
    // The bars now show every link status frame reported so far: `linkFrames` of them.
    void linkStatusShown(qint64 linkFrames);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireControls();
    void wireSession();
    void wireTemplateBoxes();
    void updatePacketFilters();
    void scheduleFlush();
    void applyLiveState();
    void showLinkStatusNow(const LinkStatus &status);
    void refreshRecordingIndicator();
    void showConnectionState(const QString &text);
    void showConnectionLost(bool lost);
    void addLinkDiagnosis(InstrumentsPage &instruments);
    void createStatusWidgets();
    void createReplayControls();
    void attachTable();
    void coreReplaced();
    void showReplay(bool on);
    void showReplayPlots(class ReplaySource *replay);
    void updateCaptureFolder();
    void createAlarms();
    void showAlarms();
    void keepClientHeight(int clientHeight);
    QSettings &settings();
    QString programFolder() const;
    QString defaultOutputFile() const;
    QString templateText() const;
    QStringList m_offeredPorts;

    MainWindowUi ui;
    std::unique_ptr<SaveFileChooser> m_chooser;
    std::unique_ptr<OpenFileChooser> m_opener;
    std::unique_ptr<ErrorBox> m_errors;
    std::unique_ptr<TelemetrySession> m_session;
    std::array<QLineEdit *, LiveValues::EditCount> m_liveEdits{};
    BatchedTextSink m_log;
    BatchedTextSink m_packets;
    BatchedTextSink m_stream;
    QTimer m_flushTimer;
    QMetaObject::Connection m_replayCursor; // the plots' cursor on the replay's position
    QElapsedTimer m_sinceFlush; // repaints keep at least MinRepaintGapMs apart
    QTimer m_indicatorTimer;
    int m_shownHubCount = INT_MIN;
    // The latest link, live and hub state, shown at the next repaint.
    std::optional<LinkStatus> m_pendingLink;
    qint64 m_linkFramesReported = 0;
    LiveValues::Texts m_pendingLive;
    std::optional<int> m_pendingHubCount;
    bool m_outputStarted = false;
    class RecordingIndicator *m_recordingIndicator = nullptr;
    class QLabel *m_noLinkLabel = nullptr;
    QCheckBox *m_captureBox = nullptr;
    class ReplayBar *m_replayBar = nullptr;
    class PlotsPage *m_plotsPage = nullptr;
    class QToolBar *m_replayToolBar = nullptr;
    std::unique_ptr<QSettings> m_settings;
    class InstrumentsPage *m_instruments = nullptr;
    class AlarmMonitor *m_alarms = nullptr;
    class AlarmVoice *m_voice = nullptr;
    class AlarmBar *m_alarmBar = nullptr;
    class AlarmsPage *m_alarmsPage = nullptr;
};
