#pragma once

#include "app/frame/MainWindowUi.h"
#include "app/widgets/ErrorBox.h"
#include "app/widgets/OpenFileChooser.h"
#include "app/widgets/SaveFileChooser.h"
#include "session/TelemetrySession.h"

#include <QMainWindow>

#include <memory>

class AlarmsFeature;
class CaptureChoice;
class AppSettings;
class ConnectionDisplay;
class FlightViewFeature;
class InstrumentsFeature;
class LogbookFeature;
class MapFeature;
class PlotsFeature;
class PortChoice;
class SenderFeature;
class QCheckBox;
class QLineEdit;
class ReplayFeature;
class TelemetryPresenter;
class WindowFrame;

// The program's one window: it composes the features and wires the original
// controls to the telemetry session. Bytes never pass through it, and each
// feature installs itself.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // The pages read and keep their choices in `settings`, and what does not
    // read is named in the log. The chooser answers the two save dialogs and
    // the error box the two error paths; tests pass their own.
    explicit TfrmMain(AppSettings &settings, std::unique_ptr<SaveFileChooser> chooser = {},
                      std::unique_ptr<ErrorBox> errors = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The dialog that opens a recording; tests pass their own.
    void setOpenFileChooser(std::unique_ptr<OpenFileChooser> opener);

    TelemetrySession &session() { return *m_session; }
    TelemetryCore &core() { return m_session->core(); }
    // Hands what the decoder has reported since the last repaint to the
    // widgets. Runs on a short timer; tests call it to look at once.
    void flushViews();
    void offerPort(const QString &path);
    void choosePort(const QString &path);
    void refreshPortList();
    void AddLogLine(const QString &text);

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
    void wireTemplateBoxes();
    void updatePacketFilters();
    void attachTable();
    void coreReplaced();
    void showPlot(const QStringList &seriesIds);
    QString templateText() const;

    // Declared in the order they are made; they go in reverse, the features
    // before the session they use, the session before the presenter it reports to.
    MainWindowUi ui;
    AppSettings &m_settings;
    std::unique_ptr<SaveFileChooser> m_chooser;
    std::unique_ptr<OpenFileChooser> m_opener;
    std::unique_ptr<ErrorBox> m_errors;
    std::unique_ptr<TelemetryPresenter> m_presenter;
    std::unique_ptr<TelemetrySession> m_session;
    std::unique_ptr<ConnectionDisplay> m_display;
    std::unique_ptr<WindowFrame> m_frame;
    std::unique_ptr<InstrumentsFeature> m_instruments;
    std::unique_ptr<PlotsFeature> m_plots;
    std::unique_ptr<MapFeature> m_map;
    std::unique_ptr<ReplayFeature> m_replay;
    std::unique_ptr<AlarmsFeature> m_alarms;
    std::unique_ptr<CaptureChoice> m_capture;
    std::unique_ptr<PortChoice> m_ports;
    std::unique_ptr<SenderFeature> m_sender;
    std::unique_ptr<LogbookFeature> m_logbook;
    std::unique_ptr<FlightViewFeature> m_flightView;
};
